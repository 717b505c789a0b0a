// The built program killed outright (SIGKILL, what a power cut or the OOM killer leaves of it)
// while it records a camera on its plan, and once in the middle of its start, then started again:
// it starts, the file it was recording is repaired and readable up to near the kill and is listed
// where local playback looks, the database and settings are whole, and recording goes on.
#include "common/MediaFileFacts.h"
#include "common/SimRtspProcess.h"
#include "devices/DeviceKinds.h"
#include "devices/TSearchFile.h"
#include "e2e/ProgramProcessFixture.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <thread>

namespace {

class PowerCutProgramTest : public ProgramProcessFixture {
protected:
    void SetUp() override {
        ProgramProcessFixture::SetUp();
        ASSERT_TRUE(rtsp.isReady());
        // One camera whose channel is on schedule 2, which covers the whole week: the program
        // records it from its start, with no window open.
        ASSERT_EQ(BuildConfigDatabase(dir.file("SysConfig.mdb"), dir.file("SysConfig_ENU.sql"), QStringLiteral("127.0.0.1")),
                  ConfigDbBuild::Created);
        ASSERT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
        const QString week(96, QChar('3'));
        const bool written =
            ExecuteSQL(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Yard', 0)")) &&
            ExecuteSQL(QStringLiteral("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName,"
                                      " LoginPsw, ChannelNum) values (1, ?, 'Yard camera', '127.0.0.1', ?, 80, 'admin',"
                                      " 'admin', 1)"),
                       {int(DEV_IPC), rtsp.port()}) &&
            ExecuteSQL(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, ChnLinkType, ProtocolType, StreamType,"
                                      " RecScheduleID) values (1, 1, 'Gate', 3, 1, 1, 2)")) &&
            ExecuteSQL(QStringLiteral("update TimeSchedule set Sunday=?, Monday=?, Tuesday=?, Wednesday=?, Thursday=?,"
                                      " Friday=?, Saturday=? where ID = 2"),
                       {week, week, week, week, week, week, week}) &&
            ExecuteSQL(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                      " ('admin', 'x', '1', '32767')"));
        Database::Shared().Close();
        ASSERT_TRUE(written);
    }

    void TearDown() override {
        SetProgramDirOverride(QString());
        ReloadDriveMap();
    }

    // Every recording on the program's record disk, with its size.
    QMap<QString, qint64> Recordings() const {
        QMap<QString, qint64> files;
        for (QDirIterator it(dir.file("C/VOV/Record/Normal"), {QStringLiteral("*.avi")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString file = it.next();
            files[file] = QFileInfo(file).size();
        }
        return files;
    }

    // Waits up to `ms` for `done`, reading the program's trace meanwhile (a full pipe would stop it).
    bool WaitUntil(QProcess& program, int ms, const std::function<bool()>& done) {
        QDeadlineTimer deadline(ms);
        for (;;) {
            if (done()) return true;
            if (deadline.hasExpired() || program.state() != QProcess::Running) return false;
            program.waitForReadyRead(100);
            trace += program.readAll();
        }
    }

    void Kill(QProcess& program) {
        program.kill();  // SIGKILL: nothing of the program runs after it
        ASSERT_TRUE(program.waitForFinished(10000));
        trace += program.readAll();
    }

    // What SQLite says of the whole database file.
    QString IntegrityCheck() const {
        sqlite3* db = nullptr;
        QString answer;
        if (sqlite3_open_v2(QFile::encodeName(dir.file("SysConfig.mdb")).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                    answer += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + ' ';
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return answer.trimmed();
    }

    // The files local playback lists for the camera's day, found by its own search on the
    // program's record disks.
    QStringList ListedForPlayback(const QString& recording) {
        SetProgramDirOverride(dir.path());
        ReloadDriveMap();
        SearchCondition condition;
        condition.MatchMode = 1;
        condition.SearchText = QStringLiteral("127.0.0.1");
        condition.ExactMatch = 0;
        condition.Day = QFileInfo(QFileInfo(recording).path()).fileName();
        condition.Drives = QStringLiteral("C");
        struct Found {
            std::mutex lock;
            QStringList files;
        } found;
        TSearchFile search;
        search.SetSearchCB(
            [](const SearchFileResult* result, quintptr user) {
                auto* into = reinterpret_cast<Found*>(user);
                std::lock_guard guard(into->lock);
                into->files << QFileInfo(result->FullPath).canonicalFilePath();
            },
            reinterpret_cast<quintptr>(&found));
        EXPECT_EQ(search.DoSearch(&condition), 0);
        QDeadlineTimer deadline(10000);
        while (search.IsRunning() && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        search.CancelSearch();
        std::lock_guard guard(found.lock);
        return found.files;
    }

    SimRtspProcess rtsp{1, "admin", "admin", "640x360", "352x288"};
};

}  // namespace

TEST_F(PowerCutProgramTest, AKilledProgramStartsAgainWithItsRecordingRepairedListedAndGoingOn) {
    // Killed in the middle of its start: the lock is held, the database open.
    {
        QProcess program;
        StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "waiting for the operator to log in");
        ASSERT_NO_FATAL_FAILURE(Kill(program));
    }

    // Started again, it records; killed once the file has grown for a few seconds (a short
    // recording, as an alarm's often is).
    QString cut;
    qint64 recordedMs = 0;
    {
        QProcess program;
        StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "main frame running");
        ASSERT_TRUE(WaitUntil(program, 20000, [&] { return !Recordings().isEmpty(); }))
            << "the plan recording never began\n" << trace.constData();
        cut = Recordings().firstKey();
        QElapsedTimer recording;
        recording.start();
        ASSERT_TRUE(WaitUntil(program, 20000, [&] { return recording.elapsed() > 3000 && QFileInfo(cut).size() > 128 * 1024; }))
            << "the recording did not grow: " << QFileInfo(cut).size() << " bytes\n" << trace.constData();
        recordedMs = recording.elapsed();
        ASSERT_NO_FATAL_FAILURE(Kill(program));
    }

    trace.clear();
    QProcess program;
    StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "main frame running");
    EXPECT_FALSE(trace.contains("already running")) << trace.constData();

    // The disk server repairs what the kill left after its first check; FFmpeg then reads the
    // file to near the kill.
    MediaFileFacts facts;
    const double wantedSeconds = recordedMs / 1000.0 - 2.0;
    EXPECT_TRUE(WaitUntil(program, 15000, [&] {
        facts = ReadMediaFile(cut);
        return facts.opened && facts.seconds >= wantedSeconds;
    })) << cut.toStdString() << ": opened " << facts.opened << ", " << facts.videoPackets << " video packets, "
        << facts.seconds << " s of about " << recordedMs / 1000.0 << " s recorded\n" << trace.constData();
    // The repair says so once the file is whole, which a reader may see first.
    EXPECT_TRUE(WaitUntil(program, 5000, [&] { return trace.contains(("Record file cut short repaired [" + cut + "]").toUtf8()); }))
        << trace.constData();
    EXPECT_EQ(FfmpegDecodeErrors(cut), QString());

    // A new recording began, and grows.
    QString next;
    EXPECT_TRUE(WaitUntil(program, 20000, [&] {
        for (auto [file, size] : Recordings().asKeyValueRange())
            if (file != cut && size > 64 * 1024) next = file;
        return !next.isEmpty();
    })) << "no new recording after the start\n" << trace.constData();

    const QStringList listed = ListedForPlayback(cut);
    EXPECT_TRUE(listed.contains(QFileInfo(cut).canonicalFilePath()))
        << cut.toStdString() << " (" << QFileInfo(cut).size() << " bytes, " << facts.seconds << " s) is not among "
        << listed.join(", ").toStdString();

    SignalAndExpectAnOrderlyEnd(program, SIGTERM, 5000);
    EXPECT_EQ(IntegrityCheck(), "ok");
    QString why;
    EXPECT_TRUE(IsProgramSettingsFile(dir.file("Systemcfg.xml"), &why)) << why.toStdString();
}
