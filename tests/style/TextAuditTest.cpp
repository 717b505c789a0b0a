// The audits the window tests rely on: they must see a white title on a light dialog and a text
// cut off by its widget, and must not complain about what an operator reads without trouble.
#include "common/TextAudit.h"
#include "StyleTestSupport.h"
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

TEST(TextAudit, ContrastRatioOfKnownPairs) {
    const struct {
        QRgb a, b;
        double ratio;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 21.0},  // the widest
        {0xFFFFFFFF, 0xFF000000, 21.0},  // symmetric
        {0xFF3366CC, 0xFF3366CC, 1.0},   // equal
        {0xFF777777, 0xFFFFFFFF, 4.48},  // the classic grey just under the floor
        {0xFFFFFFFF, 0xFFF3F6FA, 1.08},  // white on the light dialog background
        {0xFF1E2A36, 0xFFF3F6FA, 13.46},  // the skin's dark text on it
    };
    for (const auto& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.05) << std::hex << c.a << " on " << c.b;
}

namespace {
// A light dialog like the skinned ones, shown so the audits can render it.
struct LightDialog {
    QWidget window;
    LightDialog() {
        window.setStyleSheet(QStringLiteral("QWidget#light { background: #F3F6FA; }"));
        window.setObjectName(QStringLiteral("light"));
        window.setAttribute(Qt::WA_StyledBackground);
        window.resize(400, 300);
    }
    void Show() {
        window.show();
        QApplication::processEvents();
    }
};
}  // namespace

TEST(TextAudit, ContrastFindsLightTextOnTheLightDialogOnly) {
    LightDialog dialog;
    CColorStatic* whiteTitle = CColorStatic::Create(&dialog.window, QStringLiteral("Device management"), 0xFFFFFF);
    whiteTitle->setGeometry(10, 10, 200, 20);
    CColorStatic* darkTitle = CColorStatic::Create(&dialog.window, QStringLiteral("Group management"), 0x362A1E);
    darkTitle->setGeometry(10, 40, 200, 20);
    // White on its own dark band reads well.
    CColorStatic* onBand = CColorStatic::Create(&dialog.window, QStringLiteral("Basic settings"), 0xFFFFFF);
    onBand->SetBkColor(0x8A4F0B);
    onBand->setGeometry(10, 70, 200, 20);
    auto* grey = new QLabel(QStringLiteral("Start time"), &dialog.window);
    grey->setStyleSheet(QStringLiteral("color: #C0C0C0;"));
    grey->setGeometry(10, 100, 200, 20);
    auto* check = new QCheckBox(QStringLiteral("Keep alarm log"), &dialog.window);
    check->setStyleSheet(QStringLiteral("color: white;"));
    check->setGeometry(10, 130, 200, 20);
    // A label wholly under a panel shown over it is not read at all.
    auto* covered = new QLabel(QStringLiteral("Zoom"), &dialog.window);
    covered->setStyleSheet(QStringLiteral("color: white;"));
    covered->setGeometry(220, 10, 60, 20);
    auto* panel = new QWidget(&dialog.window);
    panel->setGeometry(210, 0, 100, 40);
    dialog.Show();

    const QStringList faults = TextsBelowContrast(&dialog.window);
    const QString all = faults.join(QLatin1Char('\n'));
    EXPECT_EQ(faults.size(), 3) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("'Device management'")));
    EXPECT_TRUE(all.contains(QStringLiteral("'Start time'")));
    EXPECT_TRUE(all.contains(QStringLiteral("'Keep alarm log'")));
}

TEST(TextAudit, FitFindsCutTextsAndAcceptsWrappedOnes) {
    LightDialog dialog;
    const QString longText = QStringLiteral("Search the LAN for devices");
    auto* cut = new QLabel(longText, &dialog.window);
    cut->setGeometry(10, 10, 60, 20);
    auto* wide = new QLabel(longText, &dialog.window);
    wide->setGeometry(10, 40, 380, 20);
    auto* wrapped = new QLabel(longText, &dialog.window);
    wrapped->setWordWrap(true);
    wrapped->setGeometry(10, 70, 120, 60);
    auto* wrappedTooLow = new QLabel(longText + QStringLiteral(" and add them to an area"), &dialog.window);
    wrappedTooLow->setWordWrap(true);
    wrappedTooLow->setGeometry(200, 70, 80, 20);
    // A label that reaches beyond its dialog is cut by the dialog.
    auto* outside = new QLabel(QStringLiteral("When the disks are full"), &dialog.window);
    outside->setGeometry(330, 140, 200, 20);
    auto* button = new QPushButton(QStringLiteral("Remote configuration"), &dialog.window);
    button->setGeometry(10, 170, 50, 24);
    auto* check = new QCheckBox(QStringLiteral("Keep alarm log (days)"), &dialog.window);
    check->setGeometry(10, 200, 60, 20);
    auto* png = new CPngButton(&dialog.window);
    png->setGeometry(100, 200, 40, 24);
    png->SetButtonText(4, 2, 0, QStringLiteral("Back up configuration"), 0xFFFFFF, 12, false);
    auto* list = new QTreeWidget(&dialog.window);
    list->setGeometry(150, 200, 240, 90);
    list->setHeaderLabels({QStringLiteral("Channel number"), QStringLiteral("Address")});
    list->setColumnWidth(0, 40);
    // A label placed wider than the gap before its edit: its text runs under the edit.
    auto* under = new QLabel(QStringLiteral("Recording length"), &dialog.window);
    under->setGeometry(10, 250, 150, 20);
    auto* edit = new QLineEdit(&dialog.window);
    edit->setGeometry(60, 250, 80, 20);
    dialog.Show();

    const QStringList faults = TextsThatDoNotFit(&dialog.window);
    const QString all = faults.join(QLatin1Char('\n'));
    EXPECT_EQ(faults.size(), 8) << all.toStdString();
    for (const char* expected : {"QLabel 'Search the LAN for devices' needs", "'Search the LAN for devices and add them",
                                 "'When the disks are full'", "QPushButton 'Remote configuration'",
                                 "QCheckBox 'Keep alarm log (days)'", "CPngButton 'Back up configuration'", "header 'Channel number'",
                                 "'Recording length' at 10,250 150x20 runs into QLineEdit"})
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();
}
