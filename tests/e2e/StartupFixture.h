#pragma once
// The whole program started in-process on a temporary program folder: the shipped data files,
// the skin the build drew, a recorder in place of the device libraries, and answers for every
// dialog (login, registration, exit question, message boxes) so nothing blocks.
#include "common/TempDir.h"
#include "devices/TDiskServer.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "platform/Drives.h"
#include "platform/SingleInstance.h"
#include "sdk/media/ThreadReaper.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/dialogs/DriveSizes.h"
#include "shell/startup/DeviceSdk.h"
#include "shell/dialogs/LoginSession.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class RecordingDeviceSdk : public DeviceSdk {
public:
    explicit RecordingDeviceSdk(std::vector<std::string>* calls) : m_calls(calls) {}
    void ParvoxStartup() override { m_calls->push_back("Parvox_Startup"); }
    void QmStartup() override { m_calls->push_back("QM_NET_Startup"); }
    void QmLogoutAll() override { m_calls->push_back("QM_NET_Logout"); }
    // As the library's clean-up does, returns once the work handed to ThreadReaper lanes is done:
    // the record files the program stopped on its way out are whole from here on.
    void QmCleanup() override {
        m_calls->push_back("QM_NET_Cleanup");
        ThreadReaper::Instance().WaitAll();
    }
    void ParvoxCleanup() override { m_calls->push_back("Parvox_Cleanup"); }

private:
    std::vector<std::string>* m_calls;
};

struct ShownBox {
    QString message;
    QString caption;
};

inline QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LanTable.xml", "Table.xml", "SysConfig_ENU.sql", "SysConfig_RU.sql", "Systemcfg.xml",
                                 "Verinfo.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, dir.file(name))) << name;
        QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), dir.file("Skin"));
        ReloadDriveMap();
        // Record disks with room, so the disk server never interrupts a test with a disk alarm and
        // the settings page takes the reserve it asks for at least.
        DiskServer().SetFreeSpaceFn([](QChar) { return uint64_t(1) << 20; });
        SetDriveSizeProvider([](QChar) { return DriveSize{int64_t(500) << 30, int64_t(100) << 30}; });
        shippedSettings = ReadFileBytes(dir.file("Systemcfg.xml"));
        MyMessageBox::SetAnswerFunction([this](const QString& m, const QString& c, unsigned) {
            boxes.push_back({m, c});
            return boxAnswer;
        });
        SetDeviceSdk(std::make_unique<RecordingDeviceSdk>(&sdkCalls));
        CMainFrame::SetExitDialog([this](QWidget*) {
            ++exitQuestions;
            return exitAnswer;
        });
        g_bDeleteDatabaseAtExit = 0;
        g_bCloseWithoutConfirm = 0;
        CurrentUser() = LoggedInUser();
    }

    // A recording's file is closed beside the UI thread: the files stopped so far are whole once
    // this returns.
    static void WaitFilesClosed() { ThreadReaper::Instance().WaitAll(); }

    // Ends a program a test started: the frame closes without the exit question, then the
    // application shuts its services down and goes.
    static void CloseProgram(std::unique_ptr<CVantrelApp>& app, QWidget* frame) {
        g_bCloseWithoutConfirm = 1;
        if (frame) frame->close();
        if (app) app->ExitInstance();
        app.reset();
        ClearEndedLoops();
    }

    // A program closed before in this process ended every event loop of the thread for good
    // (its frame calls QCoreApplication::exit), so the next one's dialogs and menus would close as
    // they open. A run of the application loop that ends at once clears that.
    static void ClearEndedLoops() {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void TearDown() override {
        MyMessageBox::SetAnswerFunction({});
        SetDeviceSdk(nullptr);
        CMainFrame::SetExitDialog(nullptr);
        ResetShellHooks();
        DiskServer().SetFreeSpaceFn(nullptr);
        SetDriveSizeProvider({});
        g_bDeleteDatabaseAtExit = 0;
        g_bCloseWithoutConfirm = 0;
        ReloadDriveMap();
    }

    AppSeams Seams() {
        AppSeams seams;
        seams.runLogin = [this] {
            ++logins;
            CurrentUser().name = QStringLiteral("admin");
            CurrentUser().userId = 1;
            CurrentUser().userRight = 0x7FFF;
            return loginAnswer;
        };
        seams.runRegister = [this] {
            ++registrations;
            CurrentUser().name = QStringLiteral("first");
            CurrentUser().userId = 1;
            CurrentUser().userLevel = 1;
            CurrentUser().userRight = 0x7FFF;
            return registerAnswer;
        };
        seams.startNewProcess = [this] {
            ++restarts;
            SingleInstance probe(dir.path());
            restartFoundNameFree = probe.Claim();
            return true;
        };
        return seams;
    }

    TempProgramDir dir;
    QByteArray shippedSettings;
    std::vector<ShownBox> boxes;
    std::vector<std::string> sdkCalls;
    int boxAnswer = IDOK;
    int exitAnswer = IDOK;
    int loginAnswer = IDOK;
    int registerAnswer = IDOK;
    int exitQuestions = 0;
    int logins = 0;
    int registrations = 0;
    int restarts = 0;
    bool restartFoundNameFree = false;
};
