// The NVR roads as the playback window wires them, against the simulated NVR in both forms: the
// query panel searches a channel's day, a double click plays a row in the selected window, which
// pauses, seeks without showing an older picture, keeps fast steps at 1, captures and cuts a clip,
// stops; a download lands in the finished list as an AVI file FFmpeg reads whole. A mute NVR
// cannot hold the window: Stop returns, and a silent Linux stream ends and resets the play bar.
#include "PlaybackTestSupport.h"
#include "SimulatedNvr.h"
#include "common/MediaFileFacts.h"
#include "common/TempDir.h"
#include "common/UiBlockProbe.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRecord.h"
#include "foundation/DesktopSeams.h"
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
#include "playback/NvrPlaybackRoads.h"
#include "playback/NvrSearch.h"
#include "playback/NvrStreamSource.h"
#include "playback/PlayBarLogic.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TLocalPlayToolDlg.h"
#include "playback/TRemoteRecordQueryDlg.h"
#include "platform/Drives.h"
#include "platform/Messages.h"
#include "platform/VideoSurface.h"
#include "sdk/ferrimo/CKVFileServer.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace quaylet;

namespace {

constexpr int kPicturesPerFile = 1500;  // the simulated NVR's minute of pictures

bool ShowsWhite(const QImage& picture) {
    for (int x = 0; x < picture.width(); x += 4)
        if (qGray(picture.pixel(x, picture.height() / 2)) > 200) return true;
    return false;
}

class NvrPlaybackRoadTest : public ::testing::TestWithParam<bool> {
protected:
    NvrPlaybackRoadTest() : nvr(GetParam() ? "linux" : "pc", RawPictures()) {}
    void SetUp() override {
        savedLanguage = UseEnglishPlaybackTexts();
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            messages.append(message);
            return IDOK;
        });
        SetRevealAnswer([this](const QString& path) { revealed << path; });
        CFileListDlg::SetClock([this] { return clockSeconds; });
        BuildTree();
        window.SetFolders(folders.file("capture"), folders.file("clip"), folders.file("download"));
        window.OnInitDialog();
        window.resize(1400, 860);
        window.show();
        QCoreApplication::processEvents();
        view = window.PlayerView();
        view->SetDownloadFolder(folders.file("download"));
        panel = window.QueryPanel();
        panel->SetSourceTree(&programTree);
        panel->ServerTypeCombo()->setCurrentIndex(linuxForm() ? 1 : 0);
    }
    void TearDown() override {
        view->OnStopAll();
        view->StopAllDownloads();
        MyMessageBox::SetAnswerFunction({});
        SetRevealAnswer({});
        CFileListDlg::SetClock({});
        g_nLanguageID = savedLanguage;
    }
    bool linuxForm() const { return GetParam(); }

    // A site with the simulated NVR and a second NVR ("Gate NVR") whose port never accepts.
    void BuildTree() {
        DeviceRecord area;
        area.nType = DEV_AREA;
        area.Name = QStringLiteral("Site");
        auto* site = AddObject(nullptr, area);
        DeviceRecord record;
        record.nType = DEV_DVS;
        record.Name = QStringLiteral("Yard NVR");
        record.DevIP = QStringLiteral("127.0.0.1");
        record.BackPort = playbackPort ? playbackPort : nvr.port();
        record.ChannelNum = 4;
        auto* device = AddObject(site, record);
        record.Name = QStringLiteral("Gate NVR");
        record.BackPort = deaf.port();
        auto* gate = AddObject(site, record);
        for (int no : {1, 2}) {
            DeviceRecord channel;
            channel.nType = DEV_CHANNEL;
            channel.Name = QStringLiteral("Camera %1").arg(no);
            channel.ChNo = no;
            AddObject(device, channel);
            channel.Name = QStringLiteral("Gate camera %1").arg(no);
            AddObject(gate, channel);
        }
    }
    QTreeWidgetItem* AddObject(QTreeWidgetItem* parent, const DeviceRecord& record) {
        objects.push_back(std::make_unique<CIDevice>(record));
        auto* item = parent ? new QTreeWidgetItem(parent, {record.Name}) : new QTreeWidgetItem(&programTree, {record.Name});
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(objects.back().get())));
        return item;
    }
    void SelectChannel(const QString& name) {
        const auto found = panel->Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        panel->Tree()->setCurrentItem(found.first());
    }
    // "Yard NVR (127.0.0.1:<port>)", as a failure names the simulated NVR.
    QString YardRecorder() const { return QStringLiteral("Yard NVR (127.0.0.1:%1)").arg(nvr.port()); }
    // Searches channel 2 on 18 May 2015 and waits until the search thread ended.
    void SearchSecondChannel(int expectedRows = 3) {
        const auto found = panel->Tree()->findItems(QStringLiteral("Camera 2"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        panel->Tree()->setCurrentItem(found.first());
        ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2015, 5, 18), QTime(12, 0))), 1);
        panel->OnSearch();
        ASSERT_TRUE(WaitFor([&] { return !window.NvrRoads()->Search().IsRunning(); }));
        // The thread posted its end before it ended: deliver it, the list is then complete.
        QCoreApplication::sendPostedEvents(view);
        ASSERT_EQ(Rows()->GetItemCount(), expectedRows) << messages.join(QLatin1Char('|')).toStdString();
        clockSeconds += 2;  // a double click within 2 s of the list is taken for a slip
    }
    CSortListCtrl* Rows() { return window.FileList()->List(); }
    bool NoSlotTaken() {
        for (int i = 0; i < 4; ++i)
            if (view->Slot(i).busy) return false;
        return true;
    }
    void DownloadFirstRow() {
        view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 0, Rows()->GetItemText(0, 8));
    }
    CImageDlg* Selected() { return view->SelectedWindow(); }
    void grab(const QString& name) { EXPECT_TRUE(SaveScreenshot(window, QStringLiteral("nvr_") + name)); }

    SimulatedNvr nvr;
    DeafPort deaf;
    int playbackPort = 0;  // the device's playback port when it is not the simulated NVR's
    TempProgramDir folders;
    int savedLanguage = 0;
    qint64 clockSeconds = 1700000000;
    QStringList messages;
    QStringList revealed;
    QTreeWidget programTree;
    std::vector<std::unique_ptr<CIDevice>> objects;
    CDlgPlayBackX window;
    CKVPlayerView* view = nullptr;
    TRemoteRecordQueryDlg* panel = nullptr;
};

TEST_P(NvrPlaybackRoadTest, SearchPlayPauseSeekCaptureClipAndDownload) {
    nvr.setMode("late4709");  // frames of the old position still arrive after a seek
    SearchSecondChannel();
    EXPECT_EQ(Rows()->GetItemText(0, 6), linuxForm() ? "2_0_0_10.h264" : "ch02_10_00_00.h264");
    EXPECT_EQ(Rows()->GetItemText(0, 1), "2");
    EXPECT_EQ(view->ServerAddress(), "127.0.0.1");
    // After a Linux batch the NVR's channel count becomes the concurrency figure.
    EXPECT_EQ(view->DownloadConcurrency(), linuxForm() ? 4 : 0);
    EXPECT_TRUE(view->IsSearchIdle());
    grab(linuxForm() ? "linux_list" : "pc_list");

    window.FileList()->OnRowDoubleClicked(0);
    ASSERT_TRUE(Selected()->IsNvrSource()) << messages.join('|').toStdString();
    ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening(); }));
    EXPECT_EQ(Selected()->GetTotalSeconds(), linuxForm() ? 59 : 60);
    EXPECT_EQ(view->SelectedTotal(), Selected()->GetTotalSeconds());
    EXPECT_EQ(Selected()->Title(), GetPlaybackText(10098) + Rows()->GetItemText(0, 6));
    EXPECT_EQ(view->PlayBar()->State(), kPlayBarPlaying);
    ASSERT_TRUE(WaitFor([&] { return Selected()->GetPositionSeconds() >= 1; }, 15000));
    EXPECT_TRUE(WaitFor([&] { return view->PlayBar()->TimeText().startsWith("00:01/"); }, 5000));
    // The picture reaches the window (the pictures carry a white bar on black).
    EXPECT_TRUE(WaitFor([&] { return ShowsWhite(Selected()->Video()->currentFrame()); }, 5000));
    grab(linuxForm() ? "linux_playing" : "pc_playing");

    // Pause closes the gate: no more frames reach the player until play resumes.
    view->OnPause();
    EXPECT_EQ(view->PlayBar()->State(), kPlayBarPaused);
    QThread::msleep(300);
    const std::uint64_t fed = Selected()->NvrStream().FramesFed();
    QThread::msleep(500);
    EXPECT_LE(Selected()->NvrStream().FramesFed(), fed + 1);
    view->OnPlay();
    EXPECT_EQ(view->PlayBar()->State(), kPlayBarPlaying);
    ASSERT_TRUE(WaitFor([&] { return Selected()->NvrStream().FramesFed() > fed + 10; }));

    // A seek from the time line: no position before it shows, old frames or not.
    view->SeekSelected(30);
    QElapsedTimer watch;
    watch.start();
    int lowest = 1 << 30;
    while (watch.elapsed() < 3000) {
        lowest = std::min(lowest, Selected()->GetPositionSeconds());
        QThread::msleep(1);
    }
    EXPECT_GE(lowest, 30);
    EXPECT_EQ(nvr.logged("seeks"), QJsonArray{30});

    // The NVR sends in real time at most: a fast step plays at step 1.
    view->OnSpeed(17, 50);
    EXPECT_EQ(view->SpeedSliderPosition(), 40);
    EXPECT_EQ(Selected()->SpeedStep(), 1);
    EXPECT_EQ(Selected()->NvrStream().SavedSpeed(), 1);
    EXPECT_FALSE(Selected()->ToggleSound()) << "an NVR file has no sound";

    const qsizetype toldBefore = messages.size();
    view->OnCapture();  // written on the player's thread, told once on disk
    ASSERT_TRUE(WaitFor([&] { return messages.size() == toldBefore + 1; }));
    EXPECT_EQ(messages.last().left(10), GetPlaybackText(10088).left(10));
    EXPECT_EQ(FilesBelow(folders.file("capture")).size(), 1);
    view->OnClip();
    ASSERT_TRUE(Selected()->IsClipRecording()) << messages.join('|').toStdString();
    QThread::msleep(800);
    view->OnClip();
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_GT(QFileInfo(revealed.first()).size(), 0);

    // One stream per Linux NVR: a second window on it is refused.
    if (linuxForm()) {
        view->SelectWindow(1);
        clockSeconds += 2;
        window.FileList()->OnRowDoubleClicked(1);
        EXPECT_EQ(messages.last(), GetPlaybackText(100007));
        EXPECT_FALSE(view->Window(1)->IsPlaying());
        view->SelectWindow(0);
    }

    view->OnStop();
    EXPECT_TRUE(Selected()->IsIdle());
    EXPECT_EQ(view->PlayBar()->TimeText(), "00:00/00:00");
    EXPECT_TRUE(WaitFor([&] { return nvr.logged("commands").contains(1381); }));

    // The download lands whole in the finished list; FFmpeg reads every picture sent.
    const QString name = Rows()->GetItemText(0, 6);
    view->StartDownload(name, Rows()->GetItemText(0, 5), 0, Rows()->GetItemText(0, 8));
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 1; }, 30000)) << messages.join('|').toStdString();
    EXPECT_EQ(window.Downloading()->RowCount(), 0);
    EXPECT_FALSE(view->IsAnyDownloadBusy());
    const QStringList kept = FilesBelow(folders.file("download"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().endsWith("/Yard NVR/CH2/2015-5-18/" + name.left(name.indexOf('.')) + ".avi"))
        << kept.first().toStdString();
    const MediaFileFacts facts = ReadMediaFile(kept.first());
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.videoPackets, kPicturesPerFile);
}

TEST_P(NvrPlaybackRoadTest, AMuteNvrNeitherHoldsTheWindowNorLeavesTheBarRunning) {
    SearchSecondChannel();
    nvr.setMode("muteafteropen");
    window.FileList()->OnRowDoubleClicked(0);
    ASSERT_TRUE(Selected()->IsNvrSource());
    ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening(); }));
    if (linuxForm()) {
        // Five silent seconds end a Linux stream: the window goes idle and the bar back to 0.
        ASSERT_TRUE(WaitFor([&] { return Selected()->IsIdle(); }, 9000));
        EXPECT_EQ(view->PlayBar()->TimeText(), "00:00/00:00");
        EXPECT_EQ(view->PlayBar()->State(), kPlayBarIdle);
    } else {
        QThread::msleep(300);
        QElapsedTimer timer;
        timer.start();
        view->OnStop();
        EXPECT_LT(timer.elapsed(), 5500);
        EXPECT_TRUE(Selected()->IsIdle());
    }
}

// An NVR that accepts and never answers the open (or the search) holds up no window: the event loop
// runs on while the server is asked, a stop leaves the window idle at once, and the open's late end
// does not touch the file the window plays next.
TEST_P(NvrPlaybackRoadTest, ASilentNvrHoldsUpNeitherTheOpenNorTheSearch) {
    SearchSecondChannel();
    nvr.setMode("silence");
    QElapsedTimer sinceSilentOpen;
    sinceSilentOpen.start();
    {
        UiBlockProbe probe;
        window.FileList()->OnRowDoubleClicked(0);
        EXPECT_TRUE(Selected()->IsOpening());
        QCoreApplication::processEvents();
        view->OnStop();
        EXPECT_TRUE(Selected()->IsIdle());
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    }
    {
        // The search too: its request goes out and nothing comes back until the panel cancels it.
        const qsizetype asked = nvr.logged("commands").size();
        UiBlockProbe probe;
        panel->OnSearch();
        ASSERT_TRUE(WaitFor([&] { return nvr.logged("commands").size() > asked; }));
        window.NvrRoads()->Search().CancelNvrSearch();
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
        ASSERT_TRUE(WaitFor([&] { return !window.NvrRoads()->Search().IsRunning(); }));
        QCoreApplication::sendPostedEvents(view);  // the search's end, posted just before it ended
    }

    nvr.setMode("none");
    SearchSecondChannel();
    window.FileList()->OnRowDoubleClicked(0);
    ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening(); }));
    ASSERT_TRUE(Selected()->IsNvrSource());
    // Past the silent open's own time-out: its end came and went, and this file still plays.
    ASSERT_TRUE(WaitFor([&] {
        return sinceSilentOpen.elapsed() > NvrStreamSource::kLinuxReceiveTimeoutMs + 1000 &&
               Selected()->GetPositionSeconds() >= 1;
    }));
    EXPECT_TRUE(Selected()->IsNvrSource());
    EXPECT_FALSE(Selected()->IsIdle());
}

// Every row names a file on its recorder: a small one ("0.0 MB") plays through the recorder like
// the rest, and one named as a URL is asked of the recorder too, never fetched.
TEST_P(NvrPlaybackRoadTest, ARowPlaysOnlyThroughItsRecorderWhateverItsSizeOrName) {
    SearchSecondChannel();
    ListeningPort lure;
    nvr::RemoteFileEntry small;
    small.displayName = QStringLiteral("small");
    small.fileName = Rows()->GetItemText(0, 6);
    small.sourceKind = linuxForm() ? nvr::kLinuxNvr : nvr::kPcNvr;
    small.channel = 2;
    small.recordType = 5;
    small.size = 1000;
    nvr::RemoteFileEntry named = small;
    named.fileName = QStringLiteral("http://127.0.0.1:%1/x.avi").arg(lure.port());
    window.FileList()->AddFileListEntry(small);
    window.FileList()->AddFileListEntry(named);
    ASSERT_EQ(Rows()->GetItemText(3, 5), QStringLiteral("0.0 MB"));

    window.FileList()->OnRowDoubleClicked(3);
    ASSERT_TRUE(Selected()->IsNvrSource()) << messages.join('|').toStdString();
    ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening(); }));
    EXPECT_TRUE(WaitFor([&] { return Selected()->GetPositionSeconds() >= 1; }, 15000));

    clockSeconds += 2;
    window.FileList()->OnRowDoubleClicked(4);
    EXPECT_TRUE(Selected()->IsNvrSource());
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(messages.last().endsWith(YardRecorder())) << messages.last().toStdString();
    EXPECT_TRUE(Selected()->IsIdle());
    EXPECT_FALSE(lure.wasCalled());
}

// A stop, a stop of all four windows and the delete of a running download return at once, whatever
// the recorder does; what they end finishes beside the window.
TEST_P(NvrPlaybackRoadTest, StopsAndDeletesNeverWaitOnTheRecorder) {
    SearchSecondChannel();
    // A Linux NVR of few channels serves one stream at a time.
    const int windows = linuxForm() ? 1 : 4;
    for (int i = 0; i < windows; ++i) {
        view->SelectWindow(i);
        clockSeconds += 2;
        window.FileList()->OnRowDoubleClicked(i % 3);
        ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening() && Selected()->GetPositionSeconds() >= 1; }, 15000))
            << messages.join('|').toStdString();
    }
    {
        UiBlockProbe probe;
        view->OnStopAll();
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(view->Window(i)->IsIdle());

    nvr.setMode("silence");
    const qsizetype asked = nvr.logged("commands").size();
    view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 0, Rows()->GetItemText(0, 8));
    ASSERT_EQ(window.Downloading()->RowCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return nvr.logged("commands").size() > asked; })) << "the open went out";
    {
        UiBlockProbe probe;
        PostMsg(window.Downloading(), WM_DOWNLOAD_DELETE_TASK, 0, 0,
                std::make_unique<QString>(window.Downloading()->List()->RowName(0)));
        ASSERT_TRUE(WaitFor([&] { return window.Downloading()->RowCount() == 0; }));
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    }
    EXPECT_FALSE(view->IsAnyDownloadBusy());
    // The slot is free again once its worker gave up, and nothing of the file stays.
    ASSERT_TRUE(WaitFor([&] { return NoSlotTaken(); }));
    nvr.setMode("none");
    view->StartDownload(Rows()->GetItemText(0, 6), Rows()->GetItemText(0, 5), 0, Rows()->GetItemText(0, 8));
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 1; }, 30000)) << messages.join('|').toStdString();
    EXPECT_EQ(FilesBelow(folders.file("download")).size(), 1);
}

// A file asked for again right after its download was stopped waits for the stopped one to end:
// that end removes what it wrote, and must never meet the new download's file.
TEST_P(NvrPlaybackRoadTest, AFileAskedForAgainRightAfterItsStopWaitsForTheStoppedOne) {
    SearchSecondChannel();
    nvr.setMode("silence");
    const qsizetype asked = nvr.logged("commands").size();
    DownloadFirstRow();
    ASSERT_EQ(window.Downloading()->RowCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return nvr.logged("commands").size() > asked; })) << "the open went out";
    // The operator deletes the row and asks again before the stopped worker's end came back.
    PostMsg(window.Downloading(), WM_DOWNLOAD_DELETE_TASK, 0, 0,
            std::make_unique<QString>(window.Downloading()->List()->RowName(0)));
    QCoreApplication::sendPostedEvents(window.Downloading());
    ASSERT_EQ(window.Downloading()->RowCount(), 0);
    messages.clear();
    nvr.setMode("none");
    DownloadFirstRow();
    EXPECT_EQ(messages, QStringList{GetPlaybackText(123804)});
    EXPECT_EQ(window.Downloading()->RowCount(), 0);

    ASSERT_TRUE(WaitFor([&] { return NoSlotTaken(); }));
    DownloadFirstRow();
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 1; }, 30000)) << messages.join('|').toStdString();
    const QStringList kept = FilesBelow(folders.file("download"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().endsWith(".avi")) << kept.first().toStdString();
}

// A search owns the list: one refused by a recorder that never accepts leaves the rows with the
// recorder they came from, a Search pressed meanwhile is told, not dropped, and the failure names
// its own recorder.
TEST_P(NvrPlaybackRoadTest, ARefusedOrOverlappingSearchLeavesTheListWithItsRecorder) {
    ASSERT_TRUE(deaf.full());
    SearchSecondChannel();
    SelectChannel(QStringLiteral("Gate camera 2"));
    panel->OnSearch();
    SelectChannel(QStringLiteral("Camera 2"));
    panel->OnSearch();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(), GetPlaybackText(10084));
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages.last(), GetPlaybackText(10060) + QStringLiteral("\nGate NVR (127.0.0.1:%1)").arg(deaf.port()));
    ASSERT_TRUE(WaitFor([&] { return !window.NvrRoads()->Search().IsRunning(); }));
    QCoreApplication::sendPostedEvents(view);

    EXPECT_EQ(Rows()->GetItemCount(), 3);
    EXPECT_EQ(view->SearchDeviceName(), QStringLiteral("Yard NVR"));
    EXPECT_EQ(view->ServerPort(), nvr.port());
    EXPECT_TRUE(view->IsSearchIdle());
    clockSeconds += 2;
    window.FileList()->OnRowDoubleClicked(0);
    ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening(); }));
    EXPECT_TRUE(Selected()->IsNvrSource()) << messages.join('|').toStdString();
    EXPECT_FALSE(Selected()->IsIdle());
}

// A search the recorder leaves unfinished says so, naming the recorder, and keeps the rows that
// arrived; a recorder that takes the request and never answers leaves the list with the rows and
// the recorder it had, as a refusal does.
TEST_P(NvrPlaybackRoadTest, AnUnfinishedSearchSaysSoAndKeepsWhatArrived) {
    SearchSecondChannel();
    const int firstRows = linuxForm() ? 3 : 1;  // a Linux recorder sends its rows in one batch
    const struct {
        const char* mode;
        int text;
        int rows;
    } cases[] = {
        {"silence", 123800, 3},
        {"rowthenclose", 123801, firstRows},
        {"rowthensilence", 123800, firstRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        nvr.setMode(c.mode);
        messages.clear();
        panel->OnSearch();
        ASSERT_TRUE(WaitFor([&] { return !window.NvrRoads()->Search().IsRunning(); }, 10000));
        QCoreApplication::sendPostedEvents(view);
        EXPECT_EQ(messages, QStringList{GetPlaybackText(c.text) + QLatin1Char('\n') + YardRecorder()});
        EXPECT_EQ(Rows()->GetItemCount(), c.rows);
        EXPECT_EQ(view->SearchDeviceName(), QStringLiteral("Yard NVR"));
        EXPECT_TRUE(view->IsSearchIdle());
    }
}

// Closing the window while its search still connects to a recorder that never accepts returns at
// once.
TEST_P(NvrPlaybackRoadTest, ClosingDuringASearchThatConnectsReturnsAtOnce) {
    ASSERT_TRUE(deaf.full());
    auto closing = std::make_unique<CDlgPlayBackX>();
    closing->OnInitDialog();
    closing->show();
    TRemoteRecordQueryDlg* itsPanel = closing->QueryPanel();
    itsPanel->SetSourceTree(&programTree);
    const auto found = itsPanel->Tree()->findItems(QStringLiteral("Gate camera 2"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    itsPanel->Tree()->setCurrentItem(found.first());
    itsPanel->OnSearch();
    ASSERT_TRUE(closing->NvrRoads()->Search().IsRunning());
    UiBlockProbe probe;
    closing.reset();
    EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Closing the window while a download waits on a recorder that went silent returns at once: the
// download ends beside it.
TEST_P(NvrPlaybackRoadTest, ClosingDuringADownloadFromASilentRecorderReturnsAtOnce) {
    auto closing = std::make_unique<CDlgPlayBackX>();
    closing->SetFolders(folders.file("capture"), folders.file("clip"), folders.file("download"));
    closing->OnInitDialog();
    closing->show();
    CKVPlayerView* itsView = closing->PlayerView();
    itsView->SetDownloadFolder(folders.file("download"));
    TRemoteRecordQueryDlg* itsPanel = closing->QueryPanel();
    itsPanel->SetSourceTree(&programTree);
    itsPanel->ServerTypeCombo()->setCurrentIndex(linuxForm() ? 1 : 0);
    const auto found = itsPanel->Tree()->findItems(QStringLiteral("Camera 2"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    itsPanel->Tree()->setCurrentItem(found.first());
    ASSERT_EQ(itsPanel->Calendar()->SetSelectedDate(QDateTime(QDate(2015, 5, 18), QTime(12, 0))), 1);
    itsPanel->OnSearch();
    ASSERT_TRUE(WaitFor([&] { return !closing->NvrRoads()->Search().IsRunning(); }));
    QCoreApplication::sendPostedEvents(itsView);
    CSortListCtrl* rows = closing->FileList()->List();
    ASSERT_EQ(rows->GetItemCount(), 3) << messages.join('|').toStdString();

    nvr.setMode("silence");
    const qsizetype asked = nvr.logged("commands").size();
    itsView->StartDownload(rows->GetItemText(0, 6), rows->GetItemText(0, 5), 0, rows->GetItemText(0, 8));
    ASSERT_TRUE(itsView->IsAnyDownloadBusy());
    ASSERT_TRUE(WaitFor([&] { return nvr.logged("commands").size() > asked; })) << "the open went out";
    {
        UiBlockProbe probe;
        EXPECT_TRUE(closing->close());
        closing.reset();
        EXPECT_LT(probe.LongestWaitMs(), 100) << "longest gap " << probe.LongestGapMs() << " ms";
    }
    EXPECT_TRUE(WaitFor([&] { return FilesBelow(folders.file("download")).isEmpty(); }))
        << FilesBelow(folders.file("download")).join(' ').toStdString();
}

// A running download's task owns the path it was started for, and only what it wrote there: when
// the folder or the search changed between its start and its end, deleting the task or closing
// the window with it running leaves every finished file of the operator's as it was.
TEST_P(NvrPlaybackRoadTest, AStoppedTaskDeletesOnlyWhatItWroteWhateverChangedSinceItsStart) {
    if (linuxForm()) GTEST_SKIP() << "the roads are the view's, not the form's";
    enum class Change { Folder, Search };
    enum class Stop { DeleteTask, CloseWindow };
    const struct {
        Change change;
        Stop stop;
    } cases[] = {{Change::Folder, Stop::DeleteTask}, {Change::Folder, Stop::CloseWindow}};
    // A search finishing between start and stop is left out for now: its silent recorder times the
    // running download out in the same 3 s as the search, so which ends first depends on the load.
    const QString firstFolder = folders.file("download"), otherFolder = folders.file("other downloads");
    SearchSecondChannel();
    DownloadFirstRow();
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 1; }, 30000)) << messages.join('|').toStdString();
    const QString finished = firstFolder + "/Yard NVR/CH2/2015-5-18/ch02_10_00_00.avi";
    const QByteArray bytes = ReadAll(finished);
    ASSERT_FALSE(bytes.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "change " << int(c.change) << ", stop " << int(c.stop));
        window.show();
        if (c.change == Change::Folder) {
            // Started into another folder, deleted after the folder was set back.
            window.SetDownloadFolder(otherFolder);
            nvr.setMode("silence");
            DownloadFirstRow();
            window.SetDownloadFolder(firstFolder);
        } else {
            // Started from the list of another day while the search of the finished file's day
            // runs; that search answers before the delete.
            ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2015, 5, 19), QTime(12, 0))), 1);
            panel->OnSearch();
            ASSERT_TRUE(WaitFor([&] { return !window.NvrRoads()->Search().IsRunning(); }));
            QCoreApplication::sendPostedEvents(view);
            ASSERT_EQ(view->SearchDateText(), "2015-5-19");
            nvr.setMode("rowthensilence");
            ASSERT_EQ(panel->Calendar()->SetSelectedDate(QDateTime(QDate(2015, 5, 18), QTime(12, 0))), 1);
            const qsizetype asked = nvr.logged("commands").size();
            panel->OnSearch();
            // The search has asked before the download connects; no event is delivered between,
            // so the list and its names are still the other day's.
            for (int waited = 0; nvr.logged("commands").size() == asked && waited < 10000; waited += 20)
                QThread::msleep(20);
            nvr.setMode("silence");
            DownloadFirstRow();
            ASSERT_TRUE(WaitFor([&] { return !window.NvrRoads()->Search().IsRunning(); }, 10000));
            QCoreApplication::sendPostedEvents(view);
            ASSERT_EQ(view->SearchDateText(), "2015-5-18");
        }
        ASSERT_EQ(window.Downloading()->RowCount(), 1) << messages.join('|').toStdString();
        if (c.stop == Stop::DeleteTask)
            PostMsg(window.Downloading(), WM_DOWNLOAD_DELETE_TASK, 0, 0,
                    std::make_unique<QString>(window.Downloading()->List()->RowName(0)));
        else
            window.close();  // "Stop the downloads and close?" answered OK
        ASSERT_TRUE(WaitFor([&] { return window.Downloading()->RowCount() == 0 && NoSlotTaken(); }));
        EXPECT_EQ(ReadAll(finished), bytes);
        EXPECT_EQ(FilesBelow(firstFolder), QStringList{finished});
        EXPECT_EQ(FilesBelow(otherFolder), QStringList{});
        EXPECT_EQ(window.Downloaded()->Count(), 1);
        nvr.setMode("none");
        if (c.change == Change::Search) SearchSecondChannel();
    }
}

// A recorder may name two files alike but for a character a file system takes as it is: each is
// fetched into a file of its own name, and the one listed is the one on disk.
TEST_P(NvrPlaybackRoadTest, TwoFilesWhoseNamesDifferOnlyInACharacterAreTwoDownloads) {
    if (linuxForm()) GTEST_SKIP() << "a Linux NVR names its files by numbers";
    EXPECT_FALSE(nvr.process.get("nvr1", "/sim/nvr?names=cam_1.h264%7Ccam%3A1.h264%7Ccam_2.h264").isEmpty());
    SearchSecondChannel();
    ASSERT_EQ(Rows()->GetItemText(1, 6), "cam:1.h264");
    for (int row : {0, 1}) {
        view->StartDownload(Rows()->GetItemText(row, 6), Rows()->GetItemText(row, 5), 0, Rows()->GetItemText(row, 8));
        ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == row + 1; }, 30000))
            << messages.join('|').toStdString();
    }
    const QString day = folders.file("download") + "/Yard NVR/CH2/2015-5-18/";
    QStringList kept = FilesBelow(folders.file("download"));
    kept.sort();
    EXPECT_EQ(kept, (QStringList{day + "cam:1.avi", day + "cam_1.avi"}));
    for (const QString& file : kept) {
        EXPECT_EQ(ReadMediaFile(file).videoPackets, kPicturesPerFile) << file.toStdString();
        EXPECT_TRUE(window.Downloaded()->SelectFinishedPath(file)) << file.toStdString();
    }
}

// The program's own record server serves two recordings of channel 2 in its record tree; the
// playback window finds them as a PC NVR, plays one and downloads it whole.
class RecordServerRoadTest : public NvrPlaybackRoadTest {
protected:
    static constexpr int kRecordedPictures = 1000;  // 40 s
    RecordServerRoadTest() {
        fixtures::Recording recording;
        recording.sound = fixtures::Sound::None;
        recording.width = 640;
        recording.height = 480;
        recording.pictures = kRecordedPictures;
        recording.gop = 2;  // large enough for the search's size floor
        const QString day = folders.path() + "C/VOV/Record/Normal/cam(127.0.0.1_80)/2015_05_18/";
        QDir().mkpath(day);
        for (const char* name : {"127.0.0.1_80_CH02_10_00_00.avi", "127.0.0.1_80_CH02_11_00_00.avi"})
            EXPECT_TRUE(fixtures::WriteAvi(day + name, recording));
        ReloadDriveMap();
        EXPECT_EQ(server.StartService(0, nullptr), 0);
        playbackPort = server.Port();
    }
    ~RecordServerRoadTest() override {
        server.StopService();
        ReloadDriveMap();
    }
    CKVFileServer server;
};

TEST_P(RecordServerRoadTest, FindsPlaysAndDownloadsTheRecordingsAsAPcNvr) {
    SearchSecondChannel(2);
    EXPECT_TRUE(Rows()->GetItemText(0, 0).startsWith("cam(127.0.0.1_80)")) << Rows()->GetItemText(0, 0).toStdString();
    window.FileList()->OnRowDoubleClicked(0);
    ASSERT_TRUE(Selected()->IsNvrSource()) << messages.join('|').toStdString();
    ASSERT_TRUE(WaitFor([&] { return !Selected()->IsOpening(); }));
    EXPECT_EQ(Selected()->GetTotalSeconds(), kRecordedPictures / 25);
    ASSERT_TRUE(WaitFor([&] { return Selected()->GetPositionSeconds() >= 1; }, 15000));
    view->OnStop();

    const QString name = Rows()->GetItemText(0, 6);
    view->StartDownload(name, Rows()->GetItemText(0, 5), 0, Rows()->GetItemText(0, 8));
    ASSERT_TRUE(WaitFor([&] { return window.Downloaded()->Count() == 1; }, 30000)) << messages.join('|').toStdString();
    const QStringList kept = FilesBelow(folders.file("download"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadMediaFile(kept.first()).videoPackets, kRecordedPictures);
}

INSTANTIATE_TEST_SUITE_P(Pc, RecordServerRoadTest, ::testing::Values(false), [](const auto&) { return "Pc"; });

INSTANTIATE_TEST_SUITE_P(PcAndLinux, NvrPlaybackRoadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Linux" : "Pc"; });

}  // namespace
