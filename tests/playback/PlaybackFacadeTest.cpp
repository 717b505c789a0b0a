// The facade as the program drives it: which folders InitQuaylet takes, where the language comes
// from, and the device logins the library opened being logged out when the facade goes.
#include "common/SimDeviceProcess.h"
#include "common/TempDir.h"
#include "PlaybackTestSupport.h"
#include "common/WaitFor.h"
#include "platform/ProgramDir.h"
#include "playback/CQuayletDIALOG.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <gtest/gtest.h>

using namespace quaylet;

TEST(PlaybackFacade, InitQuayletTakesEveryFolderGivenEvenOneMissingNow) {
    TempDir dir;
    const QString clips = dir.path(), downloads = dir.path() + "sub", missing = dir.file("no-such-folder");
    const QString empty;
    ASSERT_TRUE(QDir().mkpath(downloads));
    CQuayletDIALOG facade;
    facade.InitQuaylet(1033, &missing, &clips, &downloads, nullptr, 5000);
    EXPECT_EQ(facade.LanguageId(), 1033);
    // A folder moved away is made again where it was set when a picture is written.
    EXPECT_EQ(facade.CaptureFolder(), missing);
    EXPECT_EQ(facade.ClipFolder(), clips);
    EXPECT_EQ(facade.DownloadFolder(), downloads);
    // Null or empty folders keep the earlier value; the last argument changes nothing.
    facade.InitQuaylet(2052, nullptr, &empty, nullptr, nullptr, -7);
    EXPECT_EQ(facade.LanguageId(), 2052);
    EXPECT_EQ(facade.ClipFolder(), clips);
    EXPECT_EQ(facade.DownloadFolder(), downloads);
}

TEST(PlaybackFacade, LanguageIniSetsTheLanguageOnlyWhenAsked) {
    TempDir dir;
    const struct {
        const char* content;
        int expected;
    } cases[] = {{"[Selected Language]\nLanguage ID=1033\n", 1033},
                 {"[Selected Language]\nLanguage ID=abc\n", 0},  // letters read as no language: empty texts
                 {"[Selected Language]\nLanguage ID=\n", 2052},
                 {"[Other]\nLanguage ID=1049\n", 2052}};
    for (const auto& c : cases) {
        WriteFile(dir.file("Language.ini"), c.content);
        EXPECT_EQ(LanguageFromIniFile(dir.file("Language.ini"), 2052), c.expected) << c.content;
    }
    EXPECT_EQ(LanguageFromIniFile(dir.file("missing.ini"), 1036), 1036);

    SetProgramDirOverride(dir.path());
    WriteFile(dir.file("Language.ini"), "[Selected Language]\nLanguage ID=1033\n");
    SetupPlaybackSkinAndLanguage(-1);
    EXPECT_EQ(g_nLanguageID, 1033);
    EXPECT_EQ(g_strSkinPath, dir.path() + "Skin/PlaybackX/");
    SetupPlaybackSkinAndLanguage(1049);
    EXPECT_EQ(g_nLanguageID, 1049);
    SetProgramDirOverride(QString());
}

// A login the library opened ends with the facade: the device sees its event connection close.
TEST(PlaybackFacade, DestructorLogsOutTheLibrarysLoginsAndASecondFacadeFindsNone) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=cam1,kind=ipc,channels=1,user=admin,password=s3cret"})) << qPrintable(sim.errorString());
    const auto clients = [&] {
        return QJsonDocument::fromJson(sim.get("cam1", "/sim/events")).object().value("clients").toInt();
    };
    {
        CQuayletDIALOG facade;
        media::DeviceLoginInfo info{};
        media::SetLoginField(info.address, "127.0.0.1");
        info.port = 1;
        media::SetLoginField(info.user, "admin");
        media::SetLoginField(info.password, "s3cret");
        info.flagB = 1;
        info.portB = sim.httpPort("cam1");
        const long login = QM_NET_Login(&info);
        ASSERT_NE(login, 0);
        AddLoginHandle(login);
        AddLoginHandle(login);  // listed once
        EXPECT_EQ(g_vecLoginHandle.size(), 1u);
        ASSERT_TRUE(WaitFor([&] { return clients() >= 1; }));
    }
    EXPECT_TRUE(g_vecLoginHandle.empty());
    EXPECT_TRUE(WaitFor([&] { return clients() == 0; }));
    { CQuayletDIALOG second; }
    EXPECT_TRUE(g_vecLoginHandle.empty());
}

namespace {
// Ends the modal window once it is up; counts it.
void EndModalWhenShown(int* shown) {
    QTimer::singleShot(0, [shown] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window) return EndModalWhenShown(shown);
        ++*shown;
        window->reject();
    });
}
}  // namespace

// Twenty openings and closings, each with its own facade, leave no window behind.
TEST(PlaybackFacade, RepeatedOpeningsLeaveNoWindowsBehind) {
    SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR "/"));
    const qsizetype before = QApplication::allWidgets().size();
    int shown = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        CQuayletDIALOG facade;
        facade.InitQuaylet(1033, nullptr, nullptr, nullptr, nullptr, 5000);
        EndModalWhenShown(&shown);
        EXPECT_EQ(facade.PopupQuaylet(), QDialog::Rejected);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, 20);
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    EXPECT_EQ(g_pDlgPlayBackX, nullptr);
    SetProgramDirOverride(QString());
}
