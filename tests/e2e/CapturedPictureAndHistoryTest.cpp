// Captured pictures and the history as a new operator meets them in the started program: the
// channel of a simulated recorder, double-clicked in the device panel, plays in window 0, its capture opens a viewer (zoom, fit,
// print to a PDF file), and motion raised on the recorder becomes an alarm row that the history
// dialog lists for the motion kind and that device, kind text included; an operator of another
// level sees none of it.
#include "common/WaitFor.h"
#include "devices/TActionServer.h"
#include "e2e/ArmedRecorderFixture.h"
#include "e2e/OperatorSteps.h"
#include "foundation/DbAccess.h"
#include "foundation/EventTextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "localplay/CPreShowView.h"
#include "localplay/CPreview.h"
#include "localplay/LogRowModel.h"
#include "localplay/PicturePrinting.h"
#include "localplay/TLogDlg.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/MenuToolBands.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TMenuToolDlg.h"
#include "shell/frame/TRightViewDlg.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTreeWidget>

namespace {

using namespace Operator;

class CapturedPictureAndHistoryTest : public ArmedRecorderFixture {
protected:
    void SetUp() override {
        ArmedRecorderFixture::SetUp();
        if (HasFatalFailure()) return;
        ActionServer().SetClock([] { return int64_t(0); });
    }
    void TearDown() override {
        SetPrinterChooser({});
        ActionServer().SetClock(nullptr);
        ArmedRecorderFixture::TearDown();
    }

    static std::vector<CPreview*> Viewers() {
        std::vector<CPreview*> viewers;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<CPreview*>(w); viewer && viewer->isVisible()) viewers.push_back(viewer);
        return viewers;
    }
};

}  // namespace

TEST_F(CapturedPictureAndHistoryTest, CaptureOpensTheViewerAndTheAlarmIsListedForItsDevice) {
    CChannel* channel = AddArmedRecorder(0x70001, 0x70002);
    ASSERT_EQ(app->m_sysConfig.ShowPicture, 1);  // the shipped settings show a captured picture

    CVideoMngDlg& grid = frame->View()->Grid();
    WatchInWindow(frame->View(), QStringLiteral("Yard 1"), 0);
    CVideoPViewDlg* window = grid.GetWnd(0);
    ASSERT_EQ(window->CurrentChannel(), channel);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, 10000));
    // The stream joins the recorder's event connection beside, in its own lane: the alarm raised
    // below reaches it whether or not the armed recorder's watch took it up yet.
    ThreadReaper::Instance().WaitAll();
    ASSERT_TRUE(Click(window->Button(IDC_PREVIEW_CAPTURE)));
    ASSERT_TRUE(WaitFor([&] { return !Viewers().empty(); }));
    QPointer<CPreview> viewer = Viewers().front();
    EXPECT_EQ(viewer->windowTitle(), window->LastSnapshotPath());
    EXPECT_FALSE(viewer->View()->PictureSize().isEmpty());
    ASSERT_TRUE(ClickAction(viewer->Action(CPreview::kZoomIn)));
    EXPECT_EQ(viewer->View()->ZoomStep(), 1);
    ASSERT_TRUE(ClickAction(viewer->Action(CPreview::kFit)));
    EXPECT_TRUE(viewer->View()->IsFitMode());
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("vantrel_capture_%1.pdf").arg(QCoreApplication::applicationPid()));
    SetPrinterChooser([&](QWidget*) {
        PrinterChoice choice;
        choice.accepted = true;
        choice.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        choice.printer->setOutputFormat(QPrinter::PdfFormat);
        choice.printer->setOutputFileName(pdf);
        return choice;
    });
    ASSERT_TRUE(ClickAction(viewer->Action(CPreview::kPrint)));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    QFile::remove(pdf);
    ASSERT_TRUE(CloseWithTitleBar(viewer));

    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([] { return GetRecordCount(QStringLiteral("select ID from Alarm"), {}) == 1; }, 30000));

    // The operations section's log-query entry opens the dialog; the operator picks motion and
    // the recorder, searches, and closes the dialog.
    int listed = -1;
    QStringList cells;
    const auto query = [&] {
        listed = -1;
        cells.clear();
        ASSERT_TRUE(InDialog<TLogDlg>([&] { ClickOperationsRow(frame->View(), OperationsRow::kLogQuery); },
                                      [&](TLogDlg& dialog) {
                                          QTreeWidgetItem* motion = dialog.KindItem(40001);
                                          ASSERT_TRUE(motion);
                                          ASSERT_TRUE(ClickItem(dialog.KindTree(), motion));
                                          const int host = dialog.HostList()->findText(QStringLiteral("Yard("), Qt::MatchStartsWith);
                                          ASSERT_GT(host, 0);
                                          ASSERT_TRUE(ChooseComboEntry(dialog.HostList(), dialog.HostList()->itemText(host)));
                                          ASSERT_TRUE(Click(dialog.SearchButton()));
                                          ASSERT_TRUE(WaitFor([&] { return !dialog.IsReading(); }));
                                          listed = dialog.Rows()->rowCount();
                                          for (int c = 0; c < 5 && listed > 0; ++c)
                                              cells << dialog.Rows()->index(0, c).data().toString();
                                          Click(dialog.findChild<QAbstractButton*>(QStringLiteral("1581")));
                                      }));
    };
    // The dialog's range ends at the second it opens, exclusive: an alarm of that very second is
    // outside it, so the operator opens it a moment later.
    QTest::qWait(1100);
    query();
    ASSERT_EQ(listed, 1);
    std::string kind;
    g_EventTextTable.GetText(40001, kind);
    EXPECT_EQ(cells[0], QStringLiteral("1"));
    EXPECT_EQ(cells[3], QString::fromStdString(kind));
    EXPECT_TRUE(cells[4].startsWith(QStringLiteral("Yard("))) << cells[4].toStdString();

    // An operator of another level and number sees none of it (as the login seam would log them in).
    CurrentUser().userId = 99;
    CurrentUser().userLevel = 3;
    query();
    EXPECT_EQ(listed, 0);
    grid.StopAll();
}
