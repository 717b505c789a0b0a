// The device road as an operator walks it, in process against a simulated maker's NVR: the query
// panel's copy of the tree, a search for channel 2 on a day, a double click that plays a row, a
// download that lands in the finished list while a second one is refused, and a running download
// deleted without leaving a file.
#include "FreezingRecorder.h"
#include "PlaybackTestSupport.h"
#include "common/SimDeviceProcess.h"
#include "common/TempDir.h"
#include "common/TzScope.h"
#include "common/UiBlockProbe.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "foundation/MyMessageBox.h"
#include "playback/CCalendarWnd.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/CDownLoadDlg.h"
#include "playback/CDownLoadList.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CFileListDlg.h"
#include "playback/CImageDlg.h"
#include "playback/CKVPlayerView.h"
#include "playback/CSortListCtrl.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TRemoteRecordQueryDlg.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace quaylet;

namespace {

std::unique_ptr<CIDevice> MakeObject(int kind, const QString& name, int channelNo = 0) {
    DeviceRecord record;
    record.nType = kind;
    record.Name = name;
    record.ChNo = channelNo;
    return std::make_unique<CIDevice>(record);
}

QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, CIDevice* object) {
    auto* item = new QTreeWidgetItem(parent, {object->GetName()});
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    return item;
}

// Far below a slow device's answer (2 s and more), far above a busy machine's hiccup.
constexpr qint64 kLongestWaitMs = 1500;

class RecordQueryRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({QStringLiteral("name=nvr1,kind=nvr,channels=2,user=admin,password=s3cret,records=") + recordSpread +
                               ",recday=2024-03-05"}))
            << qPrintable(sim.errorString());
        savedLanguage = UseEnglishPlaybackTexts();
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            messages.append(message);
            return boxAnswer;
        });
        CFileListDlg::SetClock([this] { return clockSeconds; });
        BuildTree();
        window.OnInitDialog();
        window.resize(1400, 860);
        window.show();
        QCoreApplication::processEvents();
        view = window.PlayerView();
        view->SetDownloadFolder(folders.file(QStringLiteral("download")));
        panel = window.QueryPanel();
        panel->SetSourceTree(&programTree);
    }
    void TearDown() override {
        view->StopAllDownloads();
        MyMessageBox::SetAnswerFunction({});
        CFileListDlg::SetClock({});
        g_nLanguageID = savedLanguage;
    }

    // Where the tree's NVR is reached.
    virtual quint16 DevicePort() { return sim.httpPort("nvr1"); }
    void BuildTree() {
        DeviceRecord nvrRecord;
        nvrRecord.nType = DEV_QMNVR;
        nvrRecord.Name = QStringLiteral("Yard NVR");
        nvrRecord.DevIP = QStringLiteral("127.0.0.1");
        nvrRecord.HttpPort = DevicePort();
        nvrRecord.LoginName = QStringLiteral("admin");
        nvrRecord.LoginPsw = QStringLiteral("s3cret");
        nvrRecord.ChannelNum = 2;
        objects.push_back(MakeObject(DEV_AREA, QStringLiteral("Site")));
        objects.push_back(std::make_unique<CIDevice>(nvrRecord));
        objects.push_back(MakeObject(DEV_CHANNEL, QStringLiteral("Gate"), 1));
        objects.push_back(MakeObject(DEV_CHANNEL, QStringLiteral("Yard"), 2));
        objects.push_back(MakeObject(DEV_IPC, QStringLiteral("Door camera")));
        objects.push_back(MakeObject(DEV_CHANNEL, QStringLiteral("Door"), 1));
        auto* root = new QTreeWidgetItem(&programTree, {QStringLiteral("Site")});
        root->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(objects[0].get())));
        QTreeWidgetItem* nvr = AddItem(root, objects[1].get());
        AddItem(nvr, objects[2].get());
        AddItem(nvr, objects[3].get());
        AddItem(AddItem(root, objects[4].get()), objects[5].get());
    }
    QTreeWidgetItem* PanelItem(const QString& name) {
        const auto found = panel->Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    CSortListCtrl* Rows() { return window.FileList()->List(); }
    // Presses Search and waits for the device's answer in the list.
    void SearchFor(int rows) {
        panel->OnSearch();
        ASSERT_TRUE(WaitFor([&] { return Rows()->GetItemCount() == rows; })) << Rows()->GetItemCount();
    }
    // Searches channel 2 on its recording day and plays the first row in the selected window.
    CImageDlg* PlayFirstYardRecording() {
        panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Yard")));
        EXPECT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
        SearchFor(3);
        clockSeconds += 2;
        window.FileList()->OnRowDoubleClicked(0);
        return view->SelectedWindow();
    }
    void grabScreens(const QString& name) { EXPECT_TRUE(SaveScreenshot(window, QStringLiteral("playback_") + name)); }

    TzScope zone{"UTC"};
    QString recordSpread = QStringLiteral("3x4");  // files per channel x seconds
    SimDeviceProcess sim;
    TempProgramDir folders;
    int savedLanguage = 0;
    qint64 clockSeconds = 1700000000;
    QStringList messages;
    int boxAnswer = IDOK;
    QTreeWidget programTree;
    std::vector<std::unique_ptr<CIDevice>> objects;
    CDlgPlayBackX window;
    CKVPlayerView* view = nullptr;
    TRemoteRecordQueryDlg* panel = nullptr;
};

TEST_F(RecordQueryRoadTest, SearchPlayAndDownloadAChannelsRecordings) {
    // The copy keeps areas, the NVR and its channels; the IP camera and its channel are left out.
    ASSERT_NE(PanelItem(QStringLiteral("Yard")), nullptr);
    EXPECT_EQ(PanelItem(QStringLiteral("Door camera")), nullptr);
    EXPECT_EQ(PanelItem(QStringLiteral("Door")), nullptr);
    EXPECT_TRUE(PanelItem(QStringLiteral("Site"))->isExpanded());

    panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Site")));
    panel->OnSearch();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(), GetPlaybackText(100000)) << "an area is no channel";

    panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Yard")));
    ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
    SearchFor(3);
    // Each row's name tells its start; the record kind is shown whole.
    EXPECT_EQ(Rows()->GetItemText(0, 0), QStringLiteral("Yard NVR_2_20240305_000000"));
    EXPECT_NE(Rows()->GetItemText(1, 0), Rows()->GetItemText(0, 0));
    EXPECT_EQ(Rows()->GetItemText(0, 2), GetPlaybackText(10014) + '(' + GetPlaybackText(10099) + ')');
    EXPECT_GT(Rows()->columnWidth(2), Rows()->fontMetrics().horizontalAdvance(Rows()->GetItemText(0, 2)));
    EXPECT_EQ(Rows()->GetItemText(0, 3), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(Rows()->GetItemText(0, 6), QStringLiteral("ch2_20240305_000000.avi"));
    EXPECT_TRUE(view->DeviceResultsMarked());
    grabScreens(QStringLiteral("query-panel-results"));

    // A double click plays the row (2 s after the list was made); a second one within 2 s is ignored.
    window.FileList()->OnRowDoubleClicked(1);
    EXPECT_FALSE(view->SelectedWindow()->IsDevicePlaying()) << "the list was made this second";
    clockSeconds += 2;
    window.FileList()->OnRowDoubleClicked(1);
    ASSERT_TRUE(view->SelectedWindow()->IsDevicePlaying());
    ASSERT_TRUE(WaitFor([&] { return view->SelectedWindow()->DevicePlayHandle() != -1; })) << "the file opened";
    const long handle = view->SelectedWindow()->DevicePlayHandle();
    EXPECT_EQ(view->SelectedWindow()->GetTotalSeconds(), 3);
    clockSeconds += 1;
    window.FileList()->OnRowDoubleClicked(2);
    EXPECT_EQ(view->SelectedWindow()->DevicePlayHandle(), handle);
    EXPECT_TRUE(WaitFor([&] { return view->SelectedWindow()->GetPositionSeconds() >= 1; }, 10000));

    // A download of row 0 lands in the finished list; a second one meanwhile is refused.
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 1, Rows()->GetItemText(0, 8));
    ASSERT_EQ(window.Downloading()->RowCount(), 1);
    view->StartDownload(Rows()->GetItemText(1, 6), Rows()->GetItemText(1, 5), 1, Rows()->GetItemText(1, 8));
    EXPECT_EQ(messages.last(), GetPlaybackText(100008));
    EXPECT_EQ(window.Downloading()->RowCount(), 1);
    grabScreens(QStringLiteral("running-downloads"));
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=normal").left(1), "{");
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 1; }, 30000));
    EXPECT_EQ(window.Downloading()->RowCount(), 0);
    EXPECT_FALSE(view->IsAnyDownloadBusy());
    const QStringList kept = FilesBelow(folders.file(QStringLiteral("download")));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().endsWith(QStringLiteral("/Yard NVR/CH2/2024-3-5/ch2_20240305_000000.avi")));
    EXPECT_EQ(QFileInfo(kept.first()).size(), QJsonDocument::fromJson(sim.get("nvr1", "/sim/records"))
                                                   .object()["files"].toArray()[3].toObject()["size"].toInteger());

    // Downloading it again selects it in the finished list instead of fetching it.
    view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 1, Rows()->GetItemText(0, 8));
    EXPECT_EQ(window.Downloading()->RowCount(), 0);
    EXPECT_EQ(window.Downloaded()->Count(), 1);

    // A running download deleted from the list leaves no file.
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    view->StartDownload(Rows()->GetItemText(2, 6), Rows()->GetItemText(2, 5), 1, Rows()->GetItemText(2, 8));
    ASSERT_EQ(window.Downloading()->RowCount(), 1);
    const QString running = window.Downloading()->List()->RowName(0);
    ASSERT_TRUE(WaitFor([&] { return FilesBelow(folders.file(QStringLiteral("download"))).size() == 2; }));
    PostMsg(window.Downloading(), WM_DOWNLOAD_DELETE_TASK, 0, 0, std::make_unique<QString>(running));
    QCoreApplication::sendPostedEvents(window.Downloading());
    ASSERT_EQ(window.Downloading()->RowCount(), 0);
    EXPECT_FALSE(view->IsAnyDownloadBusy());
    // Asked for again before the stopped transfer ended: its end would remove the new part file.
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=normal").left(1), "{");
    messages.clear();
    view->StartDownload(Rows()->GetItemText(2, 6), Rows()->GetItemText(2, 5), 1, Rows()->GetItemText(2, 8));
    EXPECT_EQ(messages, QStringList{GetPlaybackText(123804)});
    EXPECT_EQ(window.Downloading()->RowCount(), 0);
    // The stopped transfer ends beside the window and takes its part file with it.
    EXPECT_TRUE(WaitFor([&] { return FilesBelow(folders.file(QStringLiteral("download"))).size() == 1; }))
        << "only the finished file stays";
    // Once it ended, the file is the new download's alone.
    ASSERT_TRUE(WaitFor([&] {
        view->StartDownload(Rows()->GetItemText(2, 6), Rows()->GetItemText(2, 5), 1, Rows()->GetItemText(2, 8));
        return window.Downloading()->RowCount() == 1;
    }));
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 2; }, 30000)) << messages.join('|').toStdString();
    EXPECT_EQ(FilesBelow(folders.file(QStringLiteral("download"))).size(), 2);
}

// A device that answers slowly holds nothing up: Search returns at once, a second Search while
// the first runs is refused with a message, and the rows come when the answer does.
TEST_F(RecordQueryRoadTest, ASlowDeviceSearchRunsBesideTheWindow) {
    panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Yard")));
    ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
    panel->RecordTypeCombo()->setCurrentIndex(1);  // the one alarm recording: an answer dripped within the wait
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    QElapsedTimer clock;
    clock.start();
    panel->OnSearch();
    EXPECT_LT(clock.elapsed(), kLongestWaitMs);
    EXPECT_EQ(Rows()->GetItemCount(), 0);
    panel->OnSearch();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(), GetPlaybackText(10084));
    EXPECT_TRUE(WaitFor([&] { return Rows()->GetItemCount() == 1; }, 15000));
    EXPECT_EQ(Rows()->GetItemText(0, 6), QStringLiteral("ch2_20240305_080000.avi"));
    EXPECT_TRUE(view->DeviceResultsMarked());
    EXPECT_EQ(messages.size(), 1);
}

// A device slow to open a file holds nothing up either: the double click returns at once and the
// window plays once the file is open; one stopped while it opened stays stopped when the file
// arrives.
TEST_F(RecordQueryRoadTest, ASlowDeviceFileOpensBesideTheWindow) {
    panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Yard")));
    ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
    SearchFor(3);
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    CImageDlg* player = view->SelectedWindow();
    for (const bool stopMeanwhile : {true, false}) {
        clockSeconds += 2;  // a double click counts 2 s after the list was made and the one before
        QElapsedTimer clock;
        clock.start();
        window.FileList()->OnRowDoubleClicked(0);
        EXPECT_LT(clock.elapsed(), kLongestWaitMs);
        ASSERT_TRUE(player->IsDevicePlaying());
        EXPECT_EQ(player->DevicePlayHandle(), -1) << "still opening";
        if (stopMeanwhile) {
            view->OnStop();
            EXPECT_TRUE(player->IsIdle());
            WaitFor([] { return false; }, 6000);  // the file arrives meanwhile
            EXPECT_TRUE(player->IsIdle()) << "a stopped window started playing";
            EXPECT_EQ(player->DevicePlayHandle(), -1);
        } else {
            EXPECT_TRUE(WaitFor([&] { return player->DevicePlayHandle() != -1; }, 15000));
            EXPECT_TRUE(player->IsDevicePlaying());
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// A device recording follows the time line; single frame holds it and Play resumes that same
// recording, never a file played before.
TEST_F(RecordQueryRoadTest, TheTimeLineAndSingleFrameSteerADeviceRecording) {
    CImageDlg* player = PlayFirstYardRecording();
    ASSERT_TRUE(player->IsDevicePlaying());
    ASSERT_TRUE(WaitFor([&] { return player->DevicePlayHandle() != -1; })) << "the file opened";
    const long handle = player->DevicePlayHandle();

    view->OnPause();
    ASSERT_TRUE(player->IsPaused());
    view->SeekSelected(3);
    EXPECT_FALSE(player->IsPaused());
    EXPECT_EQ(player->GetPositionSeconds(), 3);

    view->OnSingleFrame();
    EXPECT_TRUE(player->IsSingleFrame());
    view->OnPlay();
    EXPECT_FALSE(player->IsSingleFrame());
    EXPECT_TRUE(player->IsDevicePlaying());
    EXPECT_EQ(player->DevicePlayHandle(), handle);
    EXPECT_FALSE(player->IsOpen()) << "a file opened over the device recording";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(RecordQueryRoadTest, ACutTransferEndsItsTaskWithAMessageAndNoFile) {
    panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Gate")));
    ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
    SearchFor(3);
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=cut").left(1), "{");
    view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 1, Rows()->GetItemText(0, 8));
    // The failure names the device it met.
    const QString told = GetPlaybackText(10086) + QStringLiteral("\nYard NVR (127.0.0.1:%1)").arg(sim.httpPort("nvr1"));
    ASSERT_TRUE(WaitFor([&] { return messages.contains(told); })) << messages.join('|').toStdString();
    EXPECT_EQ(window.Downloading()->RowCount(), 0);
    EXPECT_FALSE(view->IsAnyDownloadBusy());
    EXPECT_TRUE(FilesBelow(folders.file(QStringLiteral("download"))).isEmpty());
    EXPECT_EQ(window.Downloaded()->Count(), 0);
}

// Closing the playback window while a download runs asks first: Cancel keeps the window and the
// download going; OK stops the download, leaves no partial file and closes.
TEST_F(RecordQueryRoadTest, ClosingDuringADownloadAsksAndOkStopsItLeavingNoFile) {
    panel->Tree()->setCurrentItem(PanelItem(QStringLiteral("Gate")));
    ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
    SearchFor(3);
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 1, Rows()->GetItemText(0, 8));
    const QString downloads = folders.file(QStringLiteral("download"));
    ASSERT_TRUE(WaitFor([&] { return FilesBelow(downloads).size() == 1; }));

    boxAnswer = IDCANCEL;
    EXPECT_FALSE(window.close());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), GetPlaybackText(100009));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(view->IsAnyDownloadBusy());
    EXPECT_EQ(window.Downloading()->RowCount(), 1);

    boxAnswer = IDOK;
    const int asked = int(messages.size());
    EXPECT_TRUE(window.close());
    EXPECT_EQ(messages.size(), asked + 1);
    EXPECT_FALSE(view->IsAnyDownloadBusy());
    EXPECT_TRUE(WaitFor([&] { return FilesBelow(downloads).isEmpty(); })) << FilesBelow(downloads).join(' ').toStdString();
}

// The NVR freezes in the middle of its recording: the player waits in its read.
class FrozenRecordingTest : public RecordQueryRoadTest {
protected:
    // Long enough that opening reads only the file's start, and the freeze comes well after it.
    FrozenRecordingTest() { recordSpread = QStringLiteral("3x20"); }
    quint16 DevicePort() override {
        QMap<QByteArray, QString> files;
        for (const QJsonValue file : QJsonDocument::fromJson(sim.get("nvr1", "/sim/records")).object()["files"].toArray())
            files[file["name"].toString().toLatin1()] = file["path"].toString();
        frozen = std::make_unique<FreezingRecorder>(sim.httpPort("nvr1"), files, 0.4);
        return frozen->port();
    }
    std::unique_ptr<FreezingRecorder> frozen;
};

// Stop returns at once: the player's read ends beside the window.
TEST_F(FrozenRecordingTest, StoppingTheRecordingReturnsAtOnce) {
    CImageDlg* player = PlayFirstYardRecording();
    ASSERT_TRUE(WaitFor([&] { return player->DevicePlayHandle() != -1; }, 15000)) << messages.join('|').toStdString();
    ASSERT_TRUE(frozen->froze());
    // What came before the freeze has played: the position stands still short of the end while
    // the player waits for the rest.
    int shown = -1;
    QElapsedTimer still;
    ASSERT_TRUE(WaitFor([&] {
        const int now = player->GetPositionSeconds();
        if (now != shown || !still.isValid()) {
            shown = now;
            still.start();
        }
        return still.elapsed() > 1000;
    }));
    ASSERT_LT(shown, player->GetTotalSeconds());
    ASSERT_TRUE(player->IsDevicePlaying());
    {
        UiBlockProbe probe;
        view->OnStop();
        EXPECT_TRUE(player->IsIdle());
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    }
}

// Closing the window while a download waits on a device that stopped answering returns at once:
// the download ends beside it.
TEST_F(FrozenRecordingTest, ClosingDuringADownloadFromADeafDeviceReturnsAtOnce) {
    auto closing = std::make_unique<CDlgPlayBackX>();
    closing->OnInitDialog();
    closing->show();
    CKVPlayerView* itsView = closing->PlayerView();
    const QString downloads = folders.file(QStringLiteral("download"));
    itsView->SetDownloadFolder(downloads);
    TRemoteRecordQueryDlg* itsPanel = closing->QueryPanel();
    itsPanel->SetSourceTree(&programTree);
    const auto found = itsPanel->Tree()->findItems(QStringLiteral("Gate"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    itsPanel->Tree()->setCurrentItem(found.first());
    ASSERT_EQ(itsPanel->Calendar()->SetSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0))), 1);
    itsPanel->OnSearch();
    CSortListCtrl* rows = closing->FileList()->List();
    ASSERT_TRUE(WaitFor([&] { return rows->GetItemCount() == 3; })) << messages.join('|').toStdString();

    ASSERT_TRUE(frozen->Deafen());
    itsView->StartDownload(rows->GetItemText(0, 6), rows->GetItemText(0, 5), 1, rows->GetItemText(0, 8));
    ASSERT_TRUE(itsView->IsAnyDownloadBusy());
    {
        UiBlockProbe probe;
        EXPECT_TRUE(closing->close());
        closing.reset();
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    }
    EXPECT_TRUE(WaitFor([&] { return FilesBelow(downloads).isEmpty(); })) << FilesBelow(downloads).join(' ').toStdString();
}

}  // namespace
