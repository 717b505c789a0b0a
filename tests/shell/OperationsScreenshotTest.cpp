// Grabs the right accordion with the operations section open and hovered, and the live alarm
// list with rows, into <build>/screenshots, as the operator sees them.
#include "ShellDialogFixture.h"
#include "Style/SkinLook.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/frame/TRightViewDlg.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

void Shoot(QWidget& window, const char* name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + QLatin1String(name) + QStringLiteral(".png"))) << name;
}

class OperationsScreenshotTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        ApplySkinLook(*qApp);
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        ShellDialogTest::TearDown();
    }
};

}  // namespace

TEST_F(OperationsScreenshotTest, AccordionWithTheOperationsSectionOpenAndHovered) {
    TRightViewDlg panel;
    panel.resize(220, 700);
    panel.show();
    panel.OnInitDialog();
    TMenuToolDlg& operations = panel.OperationsSection();
    operations.OnLButtonUp(15);  // the header
    EXPECT_TRUE(operations.IsExpanded());
    EXPECT_EQ(operations.height(), 150);  // "MaxWindow_Size" of the shipped layout file
    EXPECT_EQ(operations.y(), 114);       // under the collapsed device, tour-group and configuration panels
    operations.OnMouseMove(80);
    EXPECT_EQ(operations.HoverRow(), 2);
    Shoot(panel, "accordion_operations");
    // Its header again collapses it.
    operations.OnLButtonUp(15);
    EXPECT_EQ(operations.height(), TRightViewDlg::kHeaderHeight);
}

TEST_F(OperationsScreenshotTest, AlarmListWithRows) {
    QWidget owner;
    TAlarmRecordDlg list(&owner);
    const int types[] = {ALARM_MOTION, ALARM_VIDEO_LOST, ALARM_INPUT, ALARM_MOTION, ALARM_MOTION};
    const int texts[] = {10705, 10707, 10706, 10705, 10705};
    for (int i = 0; i < 5; ++i) {
        _tagALARM_UINT alarm;
        alarm.time = 1700000000 + i * 37;
        alarm.AlarmType = types[i];
        alarm.UserName = QStringLiteral("admin");
        alarm.AlarmTypeText = GetLangText(texts[i]);
        alarm.Source = QStringLiteral("192.168.1.%1_8000_ch%2").arg(20 + i).arg(i + 1, 2, 10, QChar('0'));
        list.AddAlarmRecord(&alarm);
    }
    list.show();
    EXPECT_EQ(list.Rows().RowCount(), 5);
    for (QPushButton* button : list.findChildren<QPushButton*>())  // the skin's padding clips no text
        if (button->isVisible() && !button->text().isEmpty())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    Shoot(list, "alarm_list");
}
