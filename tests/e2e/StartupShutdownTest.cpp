// The whole start-up headless up to a shown main frame, and back through shut-down.
#include "common/OperatorActions.h"
#include "e2e/ShownProgram.h"
#include "e2e/StartupFixture.h"
#include "Style/CPngButton.h"
#include "liveview/TPreviewToolDlg.h"
#include "platform/TerminationSignals.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/ScreenLock.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/startup/ProgramMain.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/Recordset.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryFile.h"
#include "foundation/TextTable.h"
#include "shell/http/HttpServer.h"
#include "shell/startup/RegistryLanguage.h"
#include "shell/frame/TChildView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <csignal>
#include <unistd.h>
#include <QtWidgets/QApplication>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QSystemTrayIcon>

namespace {

int ThreadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

int LogRows(int subtype) {
    return GetRecordCount(QStringLiteral("SELECT * FROM [Log] where LogSubType = ?"), {subtype});
}

// The settings file as the first start writes it back: the three empty folders filled with the
// program's own, every other byte as shipped.
QByteArray ExpectedSettings(const QByteArray& shipped, const QString& dir) {
    QByteArray expected = shipped;
    expected.replace("<Picture></Picture>", ("<Picture>" + dir + "Capture</Picture>").toUtf8());
    expected.replace("<DownRecord></DownRecord>", ("<DownRecord>" + dir + "DownLoad/</DownRecord>").toUtf8());
    expected.replace("<RecordCut></RecordCut>", ("<RecordCut>" + dir + "RecordCut/</RecordCut>").toUtf8());
    return expected;
}

}  // namespace

TEST_F(StartupFixture, FirstStartRunsToAShownFrameAndShutsDownInOrder) {
    const int threadsBefore = ThreadCount();
    CVantrelApp app(Seams());
    ASSERT_TRUE(app.InitInstance({"vantrel", "--nosplash"}));

    // Database from the English script, seeded; empty user list, so the first-user dialog ran.
    EXPECT_TRUE(QFile::exists(dir.file("SysConfig.mdb")));
    EXPECT_TRUE(app.m_databaseNew);
    EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [HTTPSERVER]")), 1);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(app.m_nLanguage, 1);
    EXPECT_EQ(app.m_title, "Vantrel surveillance client");

    CMainFrame* frame = app.GetMainWnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->property("VantrelInstance").toInt(), 1);
    EXPECT_EQ(frame->View()->ViewReadyCount(), 1);
    ASSERT_NE(frame->TrayIcon(), nullptr);
    EXPECT_EQ(frame->TrayIcon()->toolTip(), app.m_title);
    EXPECT_EQ(frame->RunningTimers(), (std::vector<int>{107, 108, 111, 110, 113, 114}));
    EXPECT_TRUE(QDir(dir.file("C/VOV/Record/Normal")).exists());
    EXPECT_TRUE(QDir(dir.file("C/VOV/Record/Alarm")).exists());
    const int threadsRunning = ThreadCount();

    // The operator closes: the exit question, then the services stop and their threads end.
    frame->close();
    EXPECT_EQ(exitQuestions, 1);
    EXPECT_TRUE(frame->IsDestroyed());
    EXPECT_LE(ThreadCount(), threadsRunning - 3);  // log writer, alarm worker, disk server joined
    EXPECT_EQ(LogRows(10001), 1);
    EXPECT_EQ(LogRows(10002), 1);

    app.ExitInstance();
    EXPECT_EQ(ReadFileBytes(dir.file("Systemcfg.xml")), ExpectedSettings(shippedSettings, dir.path()));
    EXPECT_FALSE(Database::Shared().IsOpen());
    EXPECT_LE(ThreadCount(), threadsBefore + 2);  // at most Qt's own helpers remain
    const std::vector<std::string> sdk = {"Parvox_Startup", "QM_NET_Startup", "QM_NET_Logout", "QM_NET_Cleanup",
                                          "Parvox_Cleanup"};
    EXPECT_EQ(sdkCalls, sdk);
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartupFixture, CancelledExitKeepsRunningAndASecondStartLogsIn) {
    {
        CVantrelApp app(Seams());
        ASSERT_TRUE(app.InitInstance());
        exitAnswer = IDCANCEL;
        app.GetMainWnd()->close();
        EXPECT_FALSE(app.GetMainWnd()->IsDestroyed());
        EXPECT_TRUE(app.GetMainWnd()->isVisible());
        EXPECT_EQ(std::count(sdkCalls.begin(), sdkCalls.end(), "QM_NET_Logout"), 0);  // devices stay logged in
        // A password change closes without asking.
        g_bCloseWithoutConfirm = 1;
        app.GetMainWnd()->close();
        EXPECT_TRUE(app.GetMainWnd()->IsDestroyed());
        EXPECT_EQ(exitQuestions, 1);
        app.ExitInstance();
    }
    g_bCloseWithoutConfirm = 0;
    // The user now exists (the registration seam wrote none, so add one): the login dialog runs.
    ASSERT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values "
                                          "('admin', 'x', '1', '32767')")));
    Database::Shared().Close();
    CVantrelApp again(Seams());
    loginAnswer = IDCANCEL;
    EXPECT_FALSE(again.InitInstance());
    EXPECT_EQ(again.LastStartupEnd(), StartupEnd::LoginCancelled);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(again.GetMainWnd(), nullptr);
    again.ExitInstance();
}

TEST_F(StartupFixture, SecondInstanceFindsTheFirstAndEnds) {
    CVantrelApp first(Seams());
    ASSERT_TRUE(first.InitInstance());
    // What a second start would have written: a new registry language, a staged import whose
    // database would replace the live one (and drop its WAL file).
    const QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    RegistryFile().WriteString(kLanguageRegistryKey, kLanguageRegistryValue, QStringLiteral("1049"));
    QDir().mkpath(dir.file("SystempConfig"));
    QFile staged(dir.file("SystempConfig/SysConfig.mdb"));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.write("staged");
    staged.close();
    ASSERT_TRUE(QFile::exists(dir.file("SysConfig.mdb-wal")));
    {
        CVantrelApp second(Seams());
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(second.LastStartupEnd(), StartupEnd::OtherInstance);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].message, "The program is already running.");
        second.ExitInstance();
    }
    EXPECT_TRUE(Database::Shared().IsOpen());  // the first instance's database is untouched
    EXPECT_TRUE(QFile::exists(dir.file("SysConfig.mdb-wal")));
    EXPECT_NE(ReadFileBytes(dir.file("SysConfig.mdb")), "staged");
    EXPECT_TRUE(QFile::exists(dir.file("SystempConfig/SysConfig.mdb")));
    EXPECT_EQ(ReadFileBytes(dir.file("Systemcfg.xml")), settings);
    EXPECT_EQ(GetRecordCount(QStringLiteral("SELECT * FROM [Log]")), LogRows(10001));
    EXPECT_EQ(&App(), &first);
    g_bCloseWithoutConfirm = 1;
    first.GetMainWnd()->close();
    first.ExitInstance();
}

// A blank interface or log rows without their words are worse than no start: the operator is told
// which file is wrong, and nothing of the installation is written.
TEST_F(StartupFixture, AMissingOrBrokenTextTableIsToldAndEndsTheStart) {
    const QByteArray settings = ReadFileBytes(dir.file("Systemcfg.xml"));
    for (const char* name : {"LanTable.xml", "Table.xml"}) {
        const QByteArray shipped = ReadFileBytes(dir.file(name));
        for (const QByteArray& broken : {shipped.left(shipped.size() / 2), QByteArray()}) {
            QFile file(dir.file(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(broken);
            file.close();
            if (broken.isEmpty()) QFile::remove(dir.file(name));
            boxes.clear();
            CVantrelApp app(Seams());
            EXPECT_FALSE(app.InitInstance());
            EXPECT_EQ(app.LastStartupEnd(), StartupEnd::TextTableUnreadable);
            EXPECT_EQ(StartupExitCode(app.LastStartupEnd()), 1);  // the process says it failed
            ASSERT_EQ(boxes.size(), 1u) << name;
            EXPECT_TRUE(boxes[0].message.contains(dir.file(name))) << boxes[0].message.toStdString();
            app.ExitInstance();
            EXPECT_FALSE(QFile::exists(dir.file("SysConfig.mdb")));
            EXPECT_EQ(ReadFileBytes(dir.file("Systemcfg.xml")), settings);
        }
        QFile::remove(dir.file(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, dir.file(name)));
    }
}

// A start that failed ends the process with a failure code; one the operator (or the running
// instance, or a signal) ended ends it with 0.
TEST(StartupExitCodeTest, FailuresAloneEndTheProcessWithAFailureCode) {
    const std::pair<StartupEnd, int> cases[] = {
        {StartupEnd::SdkStartFailed, 1},       {StartupEnd::TextTableUnreadable, 1},
        {StartupEnd::DatabaseCreateFailed, 1}, {StartupEnd::ScriptFailed, 1},
        {StartupEnd::DatabaseOpenFailed, 1},   {StartupEnd::UserListUnreadable, 1},
        {StartupEnd::OtherInstance, 0},        {StartupEnd::LoginCancelled, 0},
        {StartupEnd::EndRequested, 0},
    };
    for (const auto& [end, code] : cases) EXPECT_EQ(StartupExitCode(end), code) << int(end);
}

// A signal while the operator's exit question is open: the question goes, no second one comes,
// and the frame closes in its order. During start-up the same request ends start-up.
TEST_F(StartupFixture, EndWithoutAskingClosesAnOpenQuestionAndThenTheFrame) {
    CVantrelApp app(Seams());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame::SetExitDialog([&](QWidget*) {
        ++exitQuestions;
        app.EndWithoutAsking();
        return IDCANCEL;  // what the cancelled question answers
    });
    app.GetMainWnd()->close();
    EXPECT_FALSE(app.GetMainWnd()->IsDestroyed());
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.GetMainWnd()->IsDestroyed());
    EXPECT_EQ(exitQuestions, 1);
    EXPECT_EQ(std::count(sdkCalls.begin(), sdkCalls.end(), "QM_NET_Logout"), 1);
    EXPECT_EQ(LogRows(10002), 1);
    app.ExitInstance();

    AppSeams seams = Seams();
    CVantrelApp* starting = nullptr;
    seams.runRegister = [&] {
        starting->EndWithoutAsking();  // the signal arrives while the dialog is up
        return IDOK;
    };
    CVantrelApp again(seams);
    starting = &again;
    EXPECT_FALSE(again.InitInstance());
    EXPECT_EQ(again.LastStartupEnd(), StartupEnd::EndRequested);
    EXPECT_EQ(again.GetMainWnd(), nullptr);
    again.ExitInstance();
}

TEST_F(StartupFixture, UnreadableUserListEndsStartUpWithoutOfferingRegistration) {
    {
        CVantrelApp app(Seams());
        ASSERT_TRUE(app.InitInstance());
        g_bCloseWithoutConfirm = 1;
        app.GetMainWnd()->close();
        app.ExitInstance();
    }
    g_bCloseWithoutConfirm = 0;
    ASSERT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("drop table UserList")));
    Database::Shared().Close();
    boxes.clear();

    CVantrelApp app(Seams());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.LastStartupEnd(), StartupEnd::UserListUnreadable);
    EXPECT_EQ(registrations, 1);  // the first start's only
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].message.contains("UserList")) << boxes[0].message.toStdString();
    EXPECT_EQ(boxes[0].caption, GetLangText(10122));
    app.ExitInstance();
}

// A settings file cut by a crash: kept under a dated name, the shipped one put back, and the run
// starts (and saves) with the installation's values.
TEST_F(StartupFixture, UnreadableSettingsFileIsKeptAsideAndTheShippedOneUsed) {
    const QByteArray torn = shippedSettings.left(shippedSettings.size() / 2);
    QFile file(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(torn);
    file.close();

    CVantrelApp app(Seams());
    ASSERT_TRUE(app.InitInstance());
    const QStringList aside = QDir(dir.path()).entryList({"Systemcfg_20*.xml"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFileBytes(dir.file(aside[0])), torn);
    EXPECT_EQ(app.m_nLanguage, 1);   // the shipped file's English, not the built-in Chinese
    EXPECT_EQ(app.ShowCaption, 1);   // the shipped value; built in it is 0
    EXPECT_EQ(app.m_sysConfig.Picture, dir.path() + "Capture");
    g_bCloseWithoutConfirm = 1;
    app.GetMainWnd()->close();
    app.ExitInstance();
    EXPECT_EQ(ReadFileBytes(dir.file("Systemcfg.xml")), ExpectedSettings(shippedSettings, dir.path()));
}

// The language change through the program's own restart: the restarted program must find the
// installation's users (an empty user list would let whoever sits at the screen register a new
// administrator) and the operator's devices. Without the new language's script nothing changes.
TEST_F(StartupFixture, LanguageChangeRestartsWithTheUsersAndDevicesOfTheInstallation) {
    const struct {
        const char* name;
        bool scriptPresent;
        const char* firstGroup;  // the shipped row in the language of the database in use after the restart
    } cases[] = {{"rebuilt in Russian", true, "Группа 1"}, {"no Russian script", false, "Group 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file("SysConfig.mdb"));
        for (const QString& old : QDir(dir.path()).entryList({"SysConfig_20*"}, QDir::Files)) QFile::remove(dir.file(old));
        RegistryFile().WriteString(kLanguageRegistryKey, kLanguageRegistryValue, QStringLiteral("1033"));
        const QByteArray russianScript = ReadFileBytes(dir.file("SysConfig_RU.sql"));
        if (!c.scriptPresent) QFile::remove(dir.file("SysConfig_RU.sql"));
        boxes.clear();
        restarts = logins = registrations = 0;
        {
            CVantrelApp app(Seams());
            ASSERT_TRUE(app.InitInstance());
            ASSERT_EQ(registrations, 1);  // a new installation
            ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values "
                                                  "('admin', 'x', 1, 32767)")));
            ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Yard', 0)")));
            ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into DevMng (AreaID, ServerName, DevIP) values (1, 'Gate', "
                                                  "'127.0.0.1')")));
            ASSERT_TRUE(app.ChangeLanguageAndRestart(2));  // Russian
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].message.contains("dated backup"));
            EXPECT_TRUE(app.GetMainWnd()->IsDestroyed());
            EXPECT_EQ(exitQuestions, 0);
            app.ExitInstance();
            EXPECT_EQ(restarts, 1);
            EXPECT_TRUE(restartFoundNameFree);
            EXPECT_TRUE(QFile::exists(dir.file("SysConfig.mdb")));
            EXPECT_EQ(QFileInfo::exists(app.DatabaseBackupPath()), c.scriptPresent);
            if (c.scriptPresent)
                EXPECT_TRUE(QFileInfo(app.DatabaseBackupPath()).fileName().startsWith("SysConfig_20"));
        }
        EXPECT_EQ(RegistryFile().ReadString(kLanguageRegistryKey, kLanguageRegistryValue).value_or(""), "1049");
        EXPECT_TRUE(ReadFileBytes(dir.file("Systemcfg.xml")).contains("cursel=\"3\""));
        g_bDeleteDatabaseAtExit = 0;
        {
            CVantrelApp next(Seams());
            ASSERT_TRUE(next.InitInstance());
            EXPECT_EQ(next.m_nLanguage, 2);
            EXPECT_FALSE(next.m_databaseNew);
            EXPECT_EQ(logins, 1);
            EXPECT_EQ(registrations, 1);  // only the first start's
            EXPECT_EQ(GetFieldWhere("UserList", "UserName", "UserID", 1), "admin");
            EXPECT_EQ(GetFieldWhere("AreaMng", "AreaName", "AreaID", 1), "Yard");
            EXPECT_EQ(GetFieldWhere("DevMng", "ServerName", "DevID", 1), "Gate");
            EXPECT_EQ(GetFieldWhere("GroupInfo", "GroupName", "ID", 1), QString::fromUtf8(c.firstGroup));
            g_bCloseWithoutConfirm = 1;
            next.GetMainWnd()->close();
            next.ExitInstance();
        }
        g_bCloseWithoutConfirm = 0;
        ClearEndedLoops();
        if (!c.scriptPresent) WriteFileAtomically(dir.file("SysConfig_RU.sql"), russianScript);
    }
}

TEST_F(StartupFixture, EnabledWebServerAnswersWhileTheFrameRunsAndStopsWithIt) {
    {
        CVantrelApp app(Seams());
        ASSERT_TRUE(app.InitInstance());
        // Off as shipped.
        EXPECT_TRUE(app.GetMainWnd()->WebServer() == nullptr || !app.GetMainWnd()->WebServer()->IsRunning());
        g_bCloseWithoutConfirm = 1;
        app.GetMainWnd()->close();
        app.ExitInstance();
    }
    g_bCloseWithoutConfirm = 0;
    ASSERT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values "
                                          "('admin', 'x', '1', '32767')")));
    // Port 0: the system picks a free one, so the test never collides with a real server.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update HTTPSERVER set EnableServer = ?, ListenPort = ?"), {1, 0}));
    Database::Shared().Close();

    CVantrelApp app(Seams());
    ASSERT_TRUE(app.InitInstance());
    HttpServer* server = app.GetMainWnd()->WebServer();
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->IsRunning());
    EXPECT_TRUE(server->DocumentRoot().endsWith("www/"));

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(server->ListeningPort()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET /vb.htm?getweblanguage HTTP/1.0\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000)) answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.constData();
    EXPECT_TRUE(answer.endsWith("OK getweblanguage=9-1\r\n")) << answer.constData();

    g_bCloseWithoutConfirm = 1;
    app.GetMainWnd()->close();
    EXPECT_FALSE(server->IsRunning());
    app.ExitInstance();
}

// SIGTERM in each state an operator can leave the running program in: the run ends within five
// seconds in its shut-down order (the end row written), whatever is open or locked. The program
// is reached through the real signal and the wiring main() uses; a lock comes by idle time on the
// lock's clock, the rest by the operator's clicks.
TEST_F(StartupFixture, SigtermEndsTheRunWithinFiveSecondsInEveryState) {
    using namespace Operator;
    struct State {
        const char* name;
        // Runs from a timer inside the program's loops until it returns true; it calls signal()
        // once the state stands.
        std::function<bool(CMainFrame&, ScreenLock&, qint64& now, const std::function<void()>& signal)> reach;
    };
    using ButtonOf = std::function<QWidget*(TChildView&)>;
    const auto openThen = [](ButtonOf button, std::function<bool()> open) {
        return [button, open](CMainFrame& frame, ScreenLock&, qint64&, const std::function<void()>& signal) {
            WhenShown([open, signal] {
                if (!open()) return false;
                signal();
                return true;
            });
            Click(button(*frame.View()));  // returns once what it opened has gone
            return true;
        };
    };
    const auto topBar = [](int id) { return [id](TChildView& view) -> QWidget* { return view.TopBar().Button(id); }; };
    const State states[] = {
        {"locked by idle time",
         [](CMainFrame&, ScreenLock& lock, qint64& now, const std::function<void()>& signal) {
             now += 60 * 60 * 1000;
             if (!lock.IsLocked()) return false;
             signal();
             return true;
         }},
        {"locked by the button", openThen(topBar(TopTool::kLock), [] { return ShownWindow("TExitSoftDlg") != nullptr; })},
        {"a menu open",
         openThen([](TChildView& view) -> QWidget* { return view.PreviewBar().Button(PreviewTool::kPreviewMode); },
                  [] { return QApplication::activePopupWidget() != nullptr; })},
        {"a dialog open",
         openThen(topBar(TopTool::kDeviceManagement), [] { return ShownWindow("TDeviceMngDlg") != nullptr; })},
    };
    int runs = 0;
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        ClearEndedLoops();
        CVantrelApp app(Seams());
        ASSERT_TRUE(app.InitInstance({"vantrel", "--nosplash"}));
        ++runs;
        CMainFrame& frame = *app.GetMainWnd();
        app.m_sysConfig.AutoLockSrceen = 1;
        app.m_sysConfig.Interval = 5;
        qint64 now = 1000;
        ScreenLock& lock = *frame.Parts().Find<ScreenLock>();
        ScreenLock::Options clock;
        clock.clockMs = [&now] { return now; };
        clock.checkPeriodMs = 20;
        lock.SetOptions(clock);
        TerminationSignals requests;
        EndRunOnRequest(requests, app);

        QElapsedTimer sinceSignal;
        const std::function<void()> signal = [&sinceSignal] {
            sinceSignal.start();
            ::kill(::getpid(), SIGTERM);
        };
        WhenShown([&] { return state.reach(frame, lock, now, signal); });
        QTimer watchdog;  // only a run that never ends meets it
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(60000);
        const int code = app.RunMessageLoop();
        app.ExitInstance();
        watchdog.stop();
        ASSERT_TRUE(sinceSignal.isValid()) << "the state was never reached";
        EXPECT_LT(sinceSignal.elapsed(), 5000);
        EXPECT_EQ(code, 0) << "the run did not end";
        EXPECT_EQ(exitQuestions, 0);
        ASSERT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
        EXPECT_EQ(LogRows(10002), runs);  // the end went through the log writer before it stopped
        Database::Shared().Close();
    }
}
