// The main frame's messages, timers, tray and window rules on a started program.
#include "devices/CChannel.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "common/WaitFor.h"
#include "e2e/StartupFixture.h"
#include "foundation/DbAccess.h"
#include "sdk/ferrimo/CKVFileServer.h"
#include "shell/startup/CAboutDlg.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/startup/CSplashWnd.h"
#include "foundation/TGlobal.h"
#include "localplay/CLeftViewDlg.h"
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QDate>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSystemTrayIcon>
#include "shell/frame/TChildView.h"

namespace {

class RecordingEvents : public MainFrameEvents {
public:
    std::vector<std::string> calls;
    void OnAlarmAction(std::shared_ptr<_tagALARM_UINT> a) override { Add("alarm", a ? a->AlarmType : 0); }
    void StopAllDeviceRecord() override { Add("stopAllRecord"); }
    void ReStartRecord() override { Add("restartRecord"); }
    void MoveRecordingsToRecordDisk() override { Add("moveRecordings"); }
    void StopAlarmSound() override { Add("stopSound"); }
    void OnPingResult(bool ok) override { Add("ping", ok); }
    void OnDeviceEvent(unsigned msg, uint32_t id, LPARAM v, const std::string& f) override {
        Add("device " + std::to_string(msg - WM_USER) + " " + std::to_string(id) + " " + std::to_string(v) + " " + f);
    }
    void SetRecordStreamState(uint32_t id, int state) override {
        Add("recordStream " + std::to_string(id) + " " + std::to_string(state));
    }
    void ClearPendingAlarm(uint32_t id) override { Add("clearPending", int(id)); }
    void OnRecordPacketFinish(uint32_t id, const char* f) override { Add("packetFinish " + std::to_string(id) + " " + f); }
    void OnIrCutRefresh() override { Add("ircut"); }
    void OnTimerWork(int id) override { Add("timer", id); }
    bool IsGridFullScreen() override { return fullScreen; }
    void SetGridFullScreen(bool on) override {
        fullScreen = on;
        Add("fullScreen", on);
    }
    void StopPreviews(bool save) override { Add("stopPreviews", save); }
    void StopTour() override { Add("stopTour"); }
    bool fullScreen = false;

private:
    void Add(const std::string& s) { calls.push_back(s); }
    void Add(const std::string& s, int v) { calls.push_back(s + " " + std::to_string(v)); }
};

std::unique_ptr<std::string> Name(const char* text) { return std::make_unique<std::string>(text); }

class MainFrameTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        app = std::make_unique<CVantrelApp>(Seams());
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
        frame->SetEvents(&events);
        DeviceRecord record;
        record.UniqueID = kChannel;
        app->m_pDeviceCache->AddDevice(new CChannel(record));
    }
    void TearDown() override {
        CloseProgram(app, frame);
        StartupFixture::TearDown();
    }
    // Posts through the event queue, as a worker thread does, and lets it arrive.
    void Post(unsigned msg, WPARAM w, LPARAM l = 0, std::unique_ptr<std::string> name = nullptr) {
        if (name)
            PostMsg(frame, msg, w, l, std::move(name));
        else
            PostMsg(frame, msg, w, l);
        QCoreApplication::sendPostedEvents(frame);
    }
    static constexpr uint32_t kChannel = 0x1234;
    static constexpr uint32_t kWideChannel = 0x31234;  // 201268
    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    RecordingEvents events;
};

}  // namespace

TEST_F(MainFrameTest, EveryMessageReachesItsHandler) {
    Post(WM_STOP_ALARM, 0);
    Post(WM_PING_RESULT, 1);
    Post(WM_PING_RESULT, 0);
    Post(WM_IRCUT_REFRESH, 0);
    Post(WM_RECORD_STREAM_CHANGED, 0);
    Post(WM_DEV_LINK_OK, kChannel, 5);
    Post(WM_DEV_LINK_RECONNECT, kChannel, 0);
    Post(WM_DEV_LINK_FAILED, kChannel | kRecordStreamIdBit, 0);
    Post(WM_DEV_LINK_OK, kWideChannel | kRecordStreamIdBit, 0);  // every bit but the marker kept
    Post(WM_DEV_RECORD_BEGIN, kChannel, 0, Name("a.avi"));
    Post(WM_DEV_RECORD_PACKET_FINISH, kChannel, 0, Name("b.avi"));
    Post(WM_DEV_RECORD_PACKET_FINISH, kChannel, 0, std::make_unique<std::string>(std::string(128, 'x')));
    Post(WM_DEV_MOTION_DETECT, kChannel, 1);
    Post(WM_DEV_VIDEO_LOST, 0x9999, 1);  // unknown to the registry: dropped
    Post(WM_DEV_EVENT_301, kChannel, 3);
    const std::vector<std::string> expected = {
        "stopSound", "ping 1", "ping 0", "ircut", "restartRecord",
        "device 1050 4660 5 ", "clearPending 4660", "device 1052 4660 0 ",
        "recordStream 4660 3",  // a record stream's link leaves the pending alarm alone
        "recordStream 201268 2",
        "recordStream 4660 6", "device 1057 4660 0 a.avi",
        "recordStream 4660 2", "packetFinish 4660 b.avi",
        "recordStream 4660 2", "packetFinish 4660 " + std::string(128, 'x'),  // long names pass whole
        "device 1065 4660 1 ", "device 1070 4660 3 "};
    EXPECT_EQ(events.calls, expected);
    EXPECT_EQ(SendMsg(frame, WM_ALARM_ACTION, 0, 0), 1);
}

TEST_F(MainFrameTest, DiskMessagesRaiseTheAlarmAndRestartRecording) {
    Post(WM_DISK_RESTART_RECORD, 0);
    EXPECT_EQ(frame->DlgInfo()->Message(), "Record disk switched");
    Post(WM_DISK_STOP_RECORD, 1);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"moveRecordings", "stopAllRecord"}));
    // The disk alarm comes back from the alarm worker as WM_ALARM_ACTION.
    for (int i = 0; i < 200 && events.calls.size() < 3; ++i) {
        QThread::msleep(10);
        QCoreApplication::sendPostedEvents(frame);
    }
    ASSERT_EQ(events.calls.size(), 3u);
    EXPECT_EQ(events.calls[2], "alarm 40005");
}

TEST_F(MainFrameTest, TimersAndTheDayChange) {
    for (const FrameTimer& t : kFrameTimers) EXPECT_EQ(frame->TimerPeriod(t.id), t.periodMs);
    QDate day = QDate::currentDate();
    frame->SetDateSource([&] { return day; });
    frame->OnTimer(108);
    day = day.addDays(1);
    frame->OnTimer(108);
    frame->OnTimer(108);
    frame->OnTimer(107);
    frame->OnTimer(114);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"restartRecord", "timer 107", "timer 114"}));
    EXPECT_EQ(frame->Today(), CMainFrame::DateText(day));
}

TEST_F(MainFrameTest, WindowRules) {
    EXPECT_EQ(frame->minimumSize(), QSize(1024, 600));
    // F1 goes nowhere.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(frame->eventFilter(frame->View(), &f1));
    // Minimised, the frame lives in the tray where the desktop has one (a double click on the icon
    // brings it back); without one it stays minimised, within reach.
    frame->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
    SendMsg(frame, WM_TRAY_NOTIFY, 0, 0x203);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    SendMsg(frame, WM_TASKBAR_CREATED);  // the shell came back: still one visible icon
    EXPECT_TRUE(frame->TrayIcon()->isVisible());
    // Closing in full-screen mode first leaves it, then asks.
    events.fullScreen = true;
    exitAnswer = IDCANCEL;
    frame->close();
    EXPECT_EQ(events.calls, (std::vector<std::string>{"fullScreen 0"}));
    EXPECT_EQ(exitQuestions, 1);
    exitAnswer = IDOK;
    frame->close();
    EXPECT_EQ(events.calls.back(), "stopPreviews 1");  // live view: layout saved, previews stopped
}

// The database rebuilt in the new language carries the saved layout: it is saved on this close too.
TEST_F(MainFrameTest, LanguageChangeClosesWithoutQuestionAndSavesTheLayout) {
    g_bDeleteDatabaseAtExit = 1;
    frame->close();
    EXPECT_EQ(exitQuestions, 0);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"stopPreviews 1"}));
    EXPECT_EQ(std::count(sdkCalls.begin(), sdkCalls.end(), "QM_NET_Logout"), 1);
    g_bDeleteDatabaseAtExit = 0;  // this test keeps its database
}

TEST(SplashAndAboutTest, AboutShowsTheFixedVersionAndTheSplashHidesOnInput) {
    TempProgramDir dir;
    QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Verinfo.ini"), dir.file("Verinfo.ini"));
    EXPECT_EQ(CSplashWnd::ReadVersionText(), "5.1.21.3");
    CAboutDlg about;
    EXPECT_EQ(about.ShownText(1210), "5.1.21.3");

    EXPECT_FALSE(CommandLineShowsSplash({"vantrel", "/Embedding"}));
    EXPECT_FALSE(CommandLineShowsSplash({"vantrel", "-Automation"}));
    EXPECT_TRUE(CommandLineShowsSplash({"vantrel", "--quit-after", "10"}));

    QWidget owner;
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(&owner);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    CSplashWnd::ShowSplash(&owner);  // one at a time
    QLineEdit edit;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(CSplashWnd::HideOnInput(&edit, &key));  // typing into a field goes on
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(CSplashWnd::HideOnInput(&owner, &key));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_FALSE(CSplashWnd::HideOnInput(&owner, &key));
    // A click on the splash is spent on it; a click beside it hides it and goes on to its target.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    CSplashWnd::ShowSplash(&owner);
    EXPECT_TRUE(CSplashWnd::HideOnInput(CSplashWnd::Current(), &press));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::ShowSplash(&owner);
    EXPECT_FALSE(CSplashWnd::HideOnInput(&owner, &press));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    CSplashWnd::EnableSplash(false);
}

// The services start writers first and stop the alarm worker first; the threads of the frame's
// parts (sound, ping, IR-cut, joystick) take their places among them, not before or after all.
TEST_F(MainFrameTest, ServicesStartAndStopInTheirOrder) {
    const std::vector<std::string> started = {"log writer",     "alarm worker",     "alarm sound", "disk server",
                                              "device statics", "transfer servers", "file server", "ping", "web server"};
    EXPECT_EQ(frame->ServiceSteps(), started);
    g_bCloseWithoutConfirm = 1;
    frame->close();
    std::vector<std::string> all = started;
    for (const char* step : {"stop alarm worker", "stop ptz requests", "stop alarm sound", "stop disk server", "stop log writer",
                             "stop device statics", "stop file server", "stop ping", "stop web server", "stop ir-cut", "stop joystick"})
        all.emplace_back(step);
    EXPECT_EQ(frame->ServiceSteps(), all);
}

// Full screen collapses a sliding notification for good: its slide does not bring it back over
// the video.
TEST_F(MainFrameTest, FullScreenCollapsesTheNotificationAndItsSlide) {
    CDlgInfo* info = frame->DlgInfo();
    info->ShowInfo(0, QStringLiteral("disk full"));
    info->OnTimer(CDlgInfo::kSlideUpTimer);
    info->OnTimer(CDlgInfo::kSlideUpTimer);
    ASSERT_TRUE(info->isVisible());
    frame->ToggleFullScreen();
    EXPECT_TRUE(events.fullScreen);
    EXPECT_FALSE(info->isVisible());
    for (int id : {CDlgInfo::kSlideUpTimer, CDlgInfo::kHideCheckTimer, CDlgInfo::kSlideDownTimer})
        EXPECT_FALSE(info->IsTimerRunning(id)) << id;
    EXPECT_EQ(info->VisibleHeight(), 0);
}

// A notice rises on the frame's own notification window, at the window's full size, until all of
// it stands on the screen.
TEST_F(MainFrameTest, ANoticeRisesWholeOnTheFramesNotificationWindow) {
    CDlgInfo* info = frame->DlgInfo();
    info->ShowInfo(0, QStringLiteral("Recording started"));
    ASSERT_TRUE(WaitFor([&] { return info->IsTimerRunning(CDlgInfo::kHideCheckTimer); }, 10000));
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->size(), info->FullSize());
    EXPECT_GT(info->FullSize().height(), 100);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect onScreen = screen & info->frameGeometry();
    EXPECT_EQ(onScreen.width(), info->frameGeometry().width());
    EXPECT_GE(onScreen.height(), info->FullSize().height()) << info->x() << "," << info->y();
}

// On the running program, keys as the window system delivers them (to the window, then to its
// focused control): a key typed into a field while the splash shows reaches the field and leaves
// the splash up; a key aimed anywhere else hides it and reaches nothing.
TEST_F(MainFrameTest, DuringTheSplashAFieldKeepsItsTypingAndOtherKeysHideIt) {
    auto* edit = new QLineEdit(frame->View());
    edit->show();
    edit->setFocus();
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(frame);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    QWindow* window = frame->windowHandle();
    ASSERT_TRUE(window);
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    EXPECT_NE(CSplashWnd::Current(), nullptr);

    frame->View()->setFocus();
    QTest::keyClick(window, Qt::Key_B);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    CSplashWnd::EnableSplash(false);
}

// The live device tree goes with the frame's view, and so does the program-wide pointer to it: a
// window that copies the tree later (local playback's device list) finds none, not a freed one.
TEST_F(MainFrameTest, TheLiveTreeIsForgottenWhenTheFrameGoes) {
    ASSERT_NE(g_pDeviceTree, nullptr);
    EXPECT_EQ(g_pDeviceTree->window(), frame);
    CloseProgram(app, frame);
    frame = nullptr;
    EXPECT_EQ(g_pDeviceTree, nullptr);
    CLeftViewDlg deviceList(nullptr, nullptr);
    EXPECT_FALSE(deviceList.FillTree());
}

// The record server follows FILESERVER: off by default, the last row wins, the port is cut to
// 16 bits (65536 becomes 0, a port the system picks), and the shut-down stops it.
TEST_F(MainFrameTest, RecordServerFollowsItsSettings) {
    EXPECT_EQ(frame->m_fileServerEnable, 0);
    EXPECT_EQ(frame->m_fileServerPort, 5000);
    EXPECT_FALSE(frame->FileServer().IsRunning());

    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from FILESERVER")));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into FILESERVER(ID,EnableServer,ListenPort) values(1,0,'6000')")));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into FILESERVER(ID,EnableServer,ListenPort) values(2,1,'65536')")));
    frame->LoadFileServiceConfig();
    EXPECT_EQ(frame->m_fileServerEnable, 1);
    EXPECT_EQ(frame->m_fileServerPort, 65536);
    EXPECT_EQ(frame->StartFileService(), 0);
    EXPECT_TRUE(frame->FileServer().IsRunning());
    EXPECT_NE(frame->FileServer().Port(), 0);

    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from FILESERVER")));
    frame->LoadFileServiceConfig();  // an empty table: the defaults
    EXPECT_EQ(frame->m_fileServerEnable, 0);
    EXPECT_EQ(frame->m_fileServerPort, 5000);
    frame->m_fileServerEnable = 1;
    g_bCloseWithoutConfirm = 1;
    frame->close();
    EXPECT_FALSE(frame->FileServer().IsRunning());
}
