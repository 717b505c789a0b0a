// The built program beside an armed recorder that floods its event channel as fast as TCP takes the
// records, with some garbage among them: what the flood may cost is bounded. The Log table gains a
// few rows, the operator is told of the flood once, memory stays put, an alarm raised during the
// flood still gets its linkage, and SIGTERM ends the program promptly although records keep coming.
#include "common/SimDeviceProcess.h"
#include "devices/DeviceKinds.h"
#include "e2e/ProgramProcessFixture.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

// What the program may write while one device floods it: a row per kind and repeat interval, and
// the one warning. Thousands of records a second reach it, so a missing bound shows as hundreds.
constexpr double kLogRowsPerSecond = 2;
constexpr long kMemoryGrowthKb = 100 * 1024;

class EventFloodProgramTest : public ProgramProcessFixture {
protected:
    void SetUp() override {
        ProgramProcessFixture::SetUp();
        ASSERT_TRUE(sim.start({"name=yard,kind=nvr,channels=1,user=admin,password=secret"}))
            << sim.errorString().toStdString();
        // One armed recorder of the private model (its alarms come over the event channel, kept
        // open because it is armed), one channel; the plan of its alarms asks for nothing that
        // needs hardware, so the Alarm row is what the linkage leaves.
        ASSERT_EQ(BuildConfigDatabase(dir.file("SysConfig.mdb"), dir.file("SysConfig_ENU.sql"), QStringLiteral("127.0.0.1")),
                  ConfigDbBuild::Created);
        ASSERT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
        const bool written =
            ExecuteSQL(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Outside', 0)")) &&
            ExecuteSQL(QStringLiteral("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, HttpPort, LoginName,"
                                      " LoginPsw, ChannelNum, DevModel, IsDefence) values (1, ?, 'Yard', '127.0.0.1', 1,"
                                      " ?, 'admin', 'secret', 1, ?, 1)"),
                       {int(DEV_DVS), sim.httpPort("yard"), int(MODEL_PRIVATE_IPC)}) &&
            ExecuteSQL(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName, TriggerID_md, TriggerID_input)"
                                      " values (1, 1, 'Yard 1', 1, 1)")) &&
            ExecuteSQL(QStringLiteral("update Trigger set AlarmSound = 0, AlarmRec = 0, AlarmPreview = 0, Preset = 0"));
        Database::Shared().Close();
        ASSERT_TRUE(written);
    }

    // A count from the program's database, read beside the running program without writing to it.
    long long Count(const char* sql) {
        sqlite3* db = nullptr;
        long long count = -1;
        if (sqlite3_open_v2(QFile::encodeName(dir.file("SysConfig.mdb")).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        EXPECT_GE(count, 0) << sql;
        return count;
    }

    long ResidentKb(const QProcess& program) {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
        return 0;
    }

    long long SimEvents(const char* field) {
        return QJsonDocument::fromJson(sim.get("yard", QStringLiteral("/sim/events"))).object().value(field).toInteger();
    }

    // Waits up to `ms` for `done`, reading the program's trace meanwhile (a full pipe would stop
    // it) and keeping the largest resident size seen. False when the time ran out or it ended.
    bool WaitUntil(QProcess& program, int ms, const std::function<bool()>& done) {
        QDeadlineTimer deadline(ms);
        for (;;) {
            peakKb = std::max(peakKb, ResidentKb(program));
            if (done()) return true;
            if (deadline.hasExpired() || program.state() != QProcess::Running) return false;
            program.waitForReadyRead(200);
            trace += program.readAll();
        }
    }

    SimDeviceProcess sim;
    long peakKb = 0;
};

constexpr const char* kWarningRows =
    "select count(*) from Log where DETAIL like '%more events than can be followed%'";
constexpr const char* kAlarmInputRows = "select count(*) from Alarm where AlarmType = '40002'";

}  // namespace

TEST_F(EventFloodProgramTest, AFloodIsToldOnceCostsFewRowsAndNeitherLosesAnAlarmNorHoldsTheEnd) {
    QProcess program;
    StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "main frame running");
    ASSERT_TRUE(WaitUntil(program, 30000, [&] { return SimEvents("clients") > 0; }))
        << "the armed recorder's event connection never stood\n" << trace.constData();
    [[maybe_unused]] const long startKb = ResidentKb(program);
    const long long logRowsBefore = Count("select count(*) from Log");

    // Alarm input is left out of the flood: the linkage worker drops a kind's repeats for ten
    // seconds, so only a kind of its own shows whether the real alarm came through.
    ASSERT_EQ(sim.get("yard", QStringLiteral("/sim/flood?kinds=motion,videolost,event201,event301&on=both&garbage=5")),
              "OK\n");
    QElapsedTimer flooding;
    flooding.start();
    // The warning needs ten seconds over the rate in a row.
    ASSERT_TRUE(WaitUntil(program, 30000, [&] { return Count(kWarningRows) > 0; }))
        << "no flood warning after " << flooding.elapsed() << " ms\n" << trace.constData();
    EXPECT_GT(SimEvents("flooded"), 10000);  // a flood indeed, not a trickle

    ASSERT_EQ(sim.get("yard", QStringLiteral("/sim/alarm?ch=1&kind=alarmin&on=1")), "OK\n");
    EXPECT_TRUE(WaitUntil(program, 10000, [&] { return Count(kAlarmInputRows) > 0; }))
        << "the alarm raised during the flood never reached its linkage\n" << trace.constData();
    WaitUntil(program, 1000, [] { return false; });  // a second linkage would show by now
    EXPECT_EQ(Count(kAlarmInputRows), 1);

    const double seconds = flooding.elapsed() / 1000.0;
    const long long logRows = Count("select count(*) from Log") - logRowsBefore;
    EXPECT_LE(logRows, kLogRowsPerSecond * seconds) << logRows << " Log rows in " << seconds << " s of flood";
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory waits in its quarantine (256 MB) before it is reused, so
    // the resident size tells nothing of what the program holds there.
    EXPECT_LT(peakKb - startKb, kMemoryGrowthKb) << "resident " << startKb << " kB at the start, " << peakKb << " kB at most";
#endif

    // The flood still runs: the end must not wait behind what the connection keeps bringing.
    const long long flooded = SimEvents("flooded");
    ASSERT_TRUE(WaitUntil(program, 5000, [&] { return SimEvents("flooded") > flooded; }));
    SignalAndExpectAnOrderlyEnd(program, SIGTERM, 5000);
    EXPECT_TRUE(trace.contains("services stopped")) << trace.constData();
    EXPECT_EQ(Count(kWarningRows), 1);
}
