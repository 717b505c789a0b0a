#include "RecordTree.h"
#include "common/SmallDisk.h"
#include "ServiceReceiver.h"
#include "devices/RecordPathPart.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/EventTextTable.h"
#include "platform/MountTable.h"

#include <QtCore/QDirIterator>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace {
// Three fixed drives C, D and E; free space per letter as the test says.
class DiskServerFixture : public ::testing::Test {
protected:
    RecordTree tree;
    ServiceReceiver frame;
    std::map<QChar, uint64_t> freeMB;
    std::unique_ptr<TDiskServer> server;

    void SetUp() override { server = MakeServer(); }
    std::unique_ptr<TDiskServer> MakeServer() {
        auto s = std::make_unique<TDiskServer>();
        s->SetFreeSpaceFn([this](QChar letter) { return freeMB.count(letter) ? freeMB[letter] : 0; });
        s->SetTargetWindow(&frame);
        return s;
    }
    static DiskServerOptions Options(const QString& disks, int procDiskFull = 0, int resSize = 2048) {
        DiskServerOptions o;
        o.Disk = disks;
        o.ProcDiskFull = procDiskFull;
        o.ResSize = resSize;
        return o;
    }
    QString Gate(int kind = 1) { return server->AllocRecordPath("Gate", "192.168.1.64", 554, kind); }
    // Delivers what the server posted so far.
    void Deliver() { QCoreApplication::processEvents(); }
    QString TraceFolder() const {
        return tree.driveFolder('C') + "/DiskServerLog/" + QDate::currentDate().toString("yyyy-MM-dd");
    }
    // How often the server's trace files of today hold the text.
    int TracedCount(const char* text) const {
        const QString folder = TraceFolder();
        int count = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile trace(folder + '/' + name);
            trace.open(QIODevice::ReadOnly);
            count += QString::fromUtf8(trace.readAll()).count(QString::fromUtf8(text));
        }
        return count;
    }
    // A 2014_01_01 day of camera "Gate" on D: whose recording at 23:00 is still open, with the
    // clean-up's clock two months on: a pass deletes the rest and keeps the day waiting. The
    // recording's path.
    QString DayKeptBehindAnOpenRecording() {
        const QString day = tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2014_01_01");
        const QString recording = RecordTree::makeFile(day, "1.2.3.4_554_CH01_23_00_00.avi");
        server->RegisterRecordingFile("D:\\VOV\\Record\\Normal\\Gate(1.2.3.4_554)\\2014_01_01\\1.2.3.4_554_CH01_23_00_00.avi");
        server->SetClock([] { return QDateTime(QDate(2014, 3, 1), QTime(0, 0)); });
        freeMB = {{'D', 100000}};
        server->OnRecordOptionsChanged(Options("D"), 0);
        return recording;
    }
};
}  // namespace

TEST_F(DiskServerFixture, FirstSettingsChooseTheDiskWithMostRoom) {
    freeMB = {{'D', 5000}, {'E', 80000}};
    server->OnRecordOptionsChanged(Options("DE"), 0);
    EXPECT_EQ(server->CurrentRecordDisk(), 'E');
    EXPECT_EQ(Gate(1), "E:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    EXPECT_EQ(Gate(2), "E:\\VOV\\Record\\Alarm\\Gate(192.168.1.64_554)");
    Deliver();
    EXPECT_TRUE(frame.messages.empty());
}

TEST_F(DiskServerFixture, ChoiceOfRecordDisk) {
    struct Case {
        std::map<QChar, uint64_t> free;
        QString disks;
        QChar chosen;
    };
    const Case cases[] = {
        {{{'D', 100}, {'E', 100}}, "DE", 'D'},          // the first of equals
        {{}, "CE", 'D'},                                // no disk reports free space
        {{{'E', 10}, {'F', 90000}}, "CDEF", 'E'},       // F lies beyond the three fixed drives
        {{{'C', 10}, {'E', 20}}, QString("C") + QChar(0) + "E", 'E'},  // an empty place is skipped
    };
    for (const auto& c : cases) {
        freeMB = c.free;
        server->OnRecordOptionsChanged(Options(c.disks), 0);
        EXPECT_EQ(server->CurrentRecordDisk(), c.chosen) << c.disks.toStdString();
    }
}

TEST_F(DiskServerFixture, AFullDiskHasNoMoreThanTheReserve) {
    freeMB = {{'E', 2048}};
    server->OnRecordOptionsChanged(Options("E"), 0);
    EXPECT_FALSE(server->CheckDiskSpace("E:\\", 2048));
    freeMB['E'] = 2049;
    EXPECT_TRUE(server->CheckDiskSpace("E:\\", 2048));
    EXPECT_FALSE(server->CheckDiskSpace("D:\\", 0));  // not a record disk
    EXPECT_FALSE(server->CheckDiskSpace("", 0));
}

TEST_F(DiskServerFixture, FullCurrentDiskRelocatesOrStopsRecording) {
    freeMB = {{'D', 4000}, {'E', 80000}};
    server->OnRecordOptionsChanged(Options("DE"), 0);
    freeMB['E'] = 2048;  // E fills up; D is short of reserve + 2700 MB
    EXPECT_EQ(Gate(), "");
    Deliver();
    ASSERT_EQ(frame.count(WM_DISK_STOP_RECORD), 1);
    EXPECT_EQ(frame.messages[0].wParam, 1u);

    // A recording still writes on E: moving to D gives it a new file there.
    const QString onE = "E:\\VOV\\Record\\Normal\\Yard(192.168.1.65_554)\\2014_01_01\\Yard.avi";
    server->RegisterRecordingFile(onE);
    freeMB['D'] = 5000;
    EXPECT_EQ(Gate(), "D:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    EXPECT_EQ(server->CurrentRecordDisk(), 'D');
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_RESTART_RECORD), 1);
    server->UnregisterRecordingFile(onE);
}

// The main frame raises a disk alarm for every stop it is told. Under "stop" a full disk is one
// episode however often it is met (a pass every 10 s, each planned channel's start retried every
// 2 s): told once. Room to record found again, by a pass or by a start, ends the episode, and the
// next fill is told anew. A disk with more than the reserve but too little to move to, beside a
// full current disk, is no room to record.
TEST_F(DiskServerFixture, AFullDiskIsToldOncePerEpisode) {
    freeMB = {{'D', 4000}, {'E', 80000}};
    server->OnRecordOptionsChanged(Options("DE"), 0);
    const auto meetTheDisks = [&] {
        for (int retry = 0; retry < 5; ++retry) {
            EXPECT_EQ(Gate(), "");
            server->RunCheckPass();
        }
        Deliver();
    };
    const auto fill = [&] { freeMB = {{'D', 4000}, {'E', 2048}}; };

    fill();
    meetTheDisks();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 1);
    freeMB = {{'D', 100}, {'E', 100}};  // fuller still: the same episode
    meetTheDisks();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 1);

    freeMB['E'] = 80000;  // a pass finds room
    server->RunCheckPass();
    fill();
    meetTheDisks();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 2);

    freeMB['E'] = 80000;  // a start finds room
    EXPECT_NE(Gate(), "");
    fill();
    meetTheDisks();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 3);
    for (const auto& message : frame.messages)
        EXPECT_TRUE(message.msg != WM_DISK_STOP_RECORD || message.wParam == WPARAM(TDiskServer::kStopDiskFull));
}

TEST_F(DiskServerFixture, AFirstRecordingMovedToAnotherDiskStartsOnce) {
    // Nothing records yet and the current disk is no record disk (no disk answered at the first
    // choice): the first allocation moves to the disk with room and restarts nothing, so the
    // recording being started is not stopped and started again.
    server->OnRecordOptionsChanged(Options("C"), 0);
    EXPECT_EQ(server->CurrentRecordDisk(), 'D');
    freeMB = {{'C', 80000}};
    // A recording on another disk's folder of the same name does not count.
    const QString elsewhere = "D:\\VOV\\Record2\\x.avi";
    server->RegisterRecordingFile(elsewhere);
    EXPECT_EQ(Gate(), "C:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    EXPECT_EQ(server->CurrentRecordDisk(), 'C');
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_RESTART_RECORD), 0);
    server->UnregisterRecordingFile(elsewhere);
}

TEST_F(DiskServerFixture, SavedSettingsSwitchOnlyWhenTheDiskOrReserveChanges) {
    freeMB = {{'D', 50000}, {'E', 80000}};
    server->OnRecordOptionsChanged(Options("DE"), 0);
    server->OnRecordOptionsChanged(Options("ED"), 1);  // E still listed, same reserve
    Deliver();
    EXPECT_TRUE(frame.messages.empty());

    freeMB['D'] = 90000;
    server->OnRecordOptionsChanged(Options("ED", 0, 1024), 1);  // only the reserve changed
    Deliver();
    EXPECT_EQ(server->CurrentRecordDisk(), 'D');
    EXPECT_EQ(frame.count(WM_DISK_RESTART_RECORD), 1);

    server->OnRecordOptionsChanged(Options("DE", 0, 2048), 1);  // chosen again, still D: nothing posted
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_RESTART_RECORD), 1);
}

TEST_F(DiskServerFixture, DeviceNamesCannotOpenOtherFolders) {
    freeMB = {{'D', 50000}};
    server->OnRecordOptionsChanged(Options("D"), 0);
    EXPECT_EQ(server->AllocRecordPath("../..\\x", "1.2.3.4", 80, 1), "D:\\VOV\\Record\\Normal\\.._.._x(1.2.3.4_80)");
    // "%1" and "%2" in a name are text, not places for the values that follow.
    EXPECT_EQ(server->AllocRecordPath("etc %1 %2", "1.2.3.4", 28554, 1),
              "D:\\VOV\\Record\\Normal\\etc %1 %2(1.2.3.4_28554)");
    EXPECT_EQ(server->AllocRecordPath("a", "1.2.3.4/../../x", 80, 2), "D:\\VOV\\Record\\Alarm\\a(1.2.3.4_.._.._x_80)");
}

TEST(RecordPathPartTest, PartsStayOneEntryAndOnlyPlainHostsPass) {
    EXPECT_EQ(RecordPathPart(QStringLiteral("..")), "_");
    EXPECT_EQ(RecordPathPart(QStringLiteral("a/b\\c\nd")), "a_b_c_d");
    EXPECT_EQ(RecordPathPart(QStringLiteral("Gate %1")), "Gate %1");

    struct Case {
        const char* address;
        bool plain;
    } cases[] = {{"192.168.1.64", true},     {"camera-3.site.example", true}, {"fe80::1", true},
                 {"::ffff:10.0.0.1", true},  {"", false},                      {"..", false},
                 {"1.2.3.4/x", false},       {"host?x=1", false},              {"a..b", false},
                 {"user@host", false},       {"host:554", false},              {"a b", false},
                 {"fe80::1/../x", false},    {"h\r\nhost=evil", false}};
    for (const Case& c : cases) EXPECT_EQ(IsPlainHostAddress(QString::fromLatin1(c.address)), c.plain) << c.address;
}

// ---- clean-up ----

namespace {
QStringList DayFolders(const RecordTree& tree) {
    QStringList days;
    QDirIterator it(tree.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (TDiskServer::DayFolderDate(it.fileName()).isValid() || it.fileName().startsWith("20") ||
            it.fileName().startsWith("19"))
            days << path.mid(tree.path().size());
    }
    days.sort();
    return days;
}
}  // namespace

TEST_F(DiskServerFixture, FullDiskDeletesTheOldestDayOnEveryRecordDisk) {
    for (QChar disk : {QChar('D'), QChar('E')})
        for (const char* device : {"Gate(1.2.3.4_554)", "Hall(1.2.3.5_554)"})
            for (const char* day : {"2014_05_06", "2014_05_07"})
                RecordTree::makeFile(tree.dayFolder(disk, "Normal", device, day), "a_CH01_00_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Alarm", "Gate(1.2.3.4_554)", "2014_05_01"), "a_CH01_00_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2040_01_01"), "a_CH01_00_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Normal", "NoParens", "2014_01_01"), "a_CH01_00_00_00.avi");
    server->SetClock([] { return QDateTime(QDate(2014, 5, 8), QTime(12, 0)); });

    // D is just full: its share of the oldest day (two files) brings it back above the reserve.
    freeMB = {{'D', 2048}, {'E', 100}};
    server->OnRecordOptionsChanged(Options("DE", 1), 0);
    server->RunCheckPass();
    EXPECT_EQ(DayFolders(tree), (QStringList{
        "drive_D/VOV/Record/Alarm/Gate(1.2.3.4_554)/2014_05_01",   // alarm recordings only expire
        "drive_D/VOV/Record/Normal/Gate(1.2.3.4_554)/2014_05_07",
        "drive_D/VOV/Record/Normal/Gate(1.2.3.4_554)/2040_01_01",  // never taken as the oldest
        "drive_D/VOV/Record/Normal/Hall(1.2.3.5_554)/2014_05_07",
        "drive_D/VOV/Record/Normal/NoParens/2014_01_01",           // not a device folder
        "drive_E/VOV/Record/Normal/Gate(1.2.3.4_554)/2014_05_07",
        "drive_E/VOV/Record/Normal/Hall(1.2.3.5_554)/2014_05_07",
    }));
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 0);

    // Configured to stop instead: the main frame is told (once for the full disk, however many
    // passes meet it), nothing is deleted.
    server->OnRecordOptionsChanged(Options("DE", 0), 1);
    server->RunCheckPass();
    server->RunCheckPass();
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 1);
    EXPECT_EQ(DayFolders(tree).size(), 7);
}

// A record start that finds the disk full runs on the UI thread: it deletes nothing itself and
// wakes the check thread, which deletes as many of the oldest days as the reserve needs.
TEST_F(DiskServerFixture, AFullDiskAtARecordStartIsClearedByTheCheckThread) {
    for (const char* day : {"2014_05_01", "2014_05_02", "2014_05_03", "2014_05_04"})
        RecordTree::makeFile(tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", day), "a_CH01_00_00_00.avi",
                             1000LL << 20);  // sparse: 1000 MB that cost nothing
    // Every deleted day frees 1000 MB on D.
    const QString gateFolder = tree.driveFolder('D') + "/VOV/Record/Normal/Gate(1.2.3.4_554)";
    const auto dayCount = [&] { return QDir(gateFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    server->SetFreeSpaceFn([&](QChar letter) -> uint64_t { return letter == 'D' ? 1000 + 1000 * (4 - dayCount()) : 0; });
    server->OnRecordOptionsChanged(Options("D", 1, 2500), 0);
    server->SetClock([] { return QDateTime(QDate(2014, 5, 5), QTime(12, 0)); });
    server->SetCheckInterval(600000);  // only the wake-up runs a pass
    // The record start comes before the check thread runs, so whatever is gone when it returns
    // was deleted on the caller's thread; the request it leaves is served once the thread starts.
    EXPECT_EQ(Gate(), "");
    EXPECT_EQ(dayCount(), 4);
    server->StartDiskSrvr();
    ASSERT_TRUE(ProcessUntil([&] { return dayCount() == 2; }));
    EXPECT_EQ(Gate(), "D:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    server->StopDiskSrvr();
    EXPECT_EQ(QDir(gateFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"2014_05_03", "2014_05_04"}));
}

// Counting what deleted files still hold walks every open descriptor of the program (thousands
// while many cameras record): a record start and a check pass do it only when the file system's own
// free space leaves the reserve unmet, and what is held then counts as free.
TEST_F(DiskServerFixture, HeldSpaceIsCountedOnlyWhenTheDiskIsShortOfTheReserve) {
    struct Case {
        uint64_t freeMB, heldMB;
        bool granted, counted;
    };
    const Case cases[] = {
        {100000, 0, true, false},  // roomy
        {2049, 0, true, false},    // one MB over the reserve
        {2048, 1, true, true},     // at the reserve: the held MB clears it
        {2000, 10, false, true},   // short even with what is held
    };
    for (const Case& c : cases) {
        int counts = 0;
        server = MakeServer();
        freeMB = {{'D', c.freeMB}};
        server->SetHeldBytesFn([&](QChar) {
            ++counts;
            return c.heldMB << 20;
        });
        server->OnRecordOptionsChanged(Options("D", 1, 2048), 0);
        counts = 0;  // choosing the disk weighs everything it has
        SCOPED_TRACE(c.freeMB);
        EXPECT_EQ(!Gate(2).isEmpty(), c.granted);
        server->RunCheckPass();
        EXPECT_EQ(counts > 0, c.counted);
    }
}

// The disk is full of something else: deleting recordings cannot bring back the reserve, so
// none is deleted and recording stops, the main frame being told once until room comes back.
TEST_F(DiskServerFixture, ACleanUpThatCannotMeetTheReserveDeletesNothingAndStopsRecording) {
    for (const char* day : {"2014_05_01", "2014_05_02", "2014_05_03", "2014_05_04"})
        RecordTree::makeFile(tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", day), "a_CH01_00_00_00.avi",
                             1000LL << 20);
    server->SetClock([] { return QDateTime(QDate(2014, 5, 4), QTime(12, 0)); });
    // Two days (half of the four) would free 2000 MB: not enough for the reserve of 2500.
    freeMB = {{'D', 10}};
    server->OnRecordOptionsChanged(Options("D", 1, 2500), 0);
    server->RunCheckPass();
    server->RunCheckPass();
    Deliver();
    EXPECT_EQ(DayFolders(tree).size(), 4);
    ASSERT_EQ(frame.count(WM_DISK_STOP_RECORD), 1);
    EXPECT_EQ(frame.messages.back().wParam, WPARAM(TDiskServer::kStopReserveUnmet));

    // Room again, then full again: told again.
    freeMB = {{'D', 5000}};
    server->RunCheckPass();
    freeMB = {{'D', 10}};
    server->RunCheckPass();
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_STOP_RECORD), 2);
    EXPECT_EQ(DayFolders(tree).size(), 4);
}

// Today's recordings are never deleted to make room, not even when today is the only day
// left: its finished files stay, and it is not queued in "DeleteInfo.xml".
TEST_F(DiskServerFixture, TodaysRecordingsAreNeverDeletedToMakeRoom) {
    const QString today = tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2014_05_04");
    const QString finished = RecordTree::makeFile(today, "a_CH01_08_00_00.avi", 1000LL << 20);
    const QString recording = RecordTree::makeFile(today, "a_CH01_09_00_00.avi", 1000LL << 20);
    server->RegisterRecordingFile(recording);
    server->SetClock([] { return QDateTime(QDate(2014, 5, 4), QTime(12, 0)); });
    freeMB = {{'D', 10}};
    server->OnRecordOptionsChanged(Options("D", 1, 500), 0);
    for (int pass = 0; pass < 3; ++pass) server->RunCheckPass();
    EXPECT_TRUE(QFileInfo::exists(finished));
    EXPECT_TRUE(QFileInfo::exists(recording));
    EXPECT_TRUE(server->PendingDeletions().isEmpty());
    EXPECT_EQ(Gate(), "");
    EXPECT_TRUE(QFileInfo::exists(finished));
    server->UnregisterRecordingFile(recording);
}

TEST_F(DiskServerFixture, RetentionKeepsExactlyTheDaysToKeep) {
    struct Case {
        QDateTime now;
        bool kept;
    };
    const Case cases[] = {
        {QDateTime(QDate(2014, 3, 31), QTime(23, 59)), true},
        {QDateTime(QDate(2014, 4, 1), QTime(0, 0, 1)), false},
    };
    const QString device = tree.driveFolder('C') + "/VOV/Record/Normal/Gate(1.2.3.4_554)";
    for (const auto& c : cases) {
        RecordTree::makeFile(device + "/2014_03_01", "a_CH01_00_00_00.avi");
        DiskServerOptions o = Options("D");
        o.NormalRecSaved = 30;
        server->OnRecordOptionsChanged(o, 0);
        server->SetClock([&] { return c.now; });
        server->CleanupExpired(1);
        EXPECT_EQ(QFileInfo::exists(device + "/2014_03_01"), c.kept) << c.now.toString().toStdString();
    }
}

TEST_F(DiskServerFixture, RetentionLeavesOddNamesFilesAndNewerDays) {
    const QString normal = tree.driveFolder('E') + "/VOV/Record/Normal/";
    const QString alarm = tree.driveFolder('E') + "/VOV/Record/Alarm/";
    for (const char* day : {"2014_3_1", "1999_12_31", "2014_13_01", "2020_01_01", "2024_12_01"})
        QDir().mkpath(normal + "Gate(1.2.3.4_554)/" + day);
    RecordTree::makeFile(normal + "Gate(1.2.3.4_554)", "notes.txt");
    QDir().mkpath(normal + "Empty(1.2.3.6_554)");
    QDir().mkpath(alarm + "Gate(1.2.3.4_554)/2024_10_01");  // 61 days old, alarm days to keep 60
    QDir().mkpath(alarm + "Gate(1.2.3.4_554)/2024_10_05");
    server->SetClock([] { return QDateTime(QDate(2024, 12, 1), QTime(12, 0)); });
    server->OnRecordOptionsChanged(Options("E"), 0);
    freeMB = {{'E', 100000}};
    server->RunCheckPass();
    EXPECT_EQ(QDir(normal + "Gate(1.2.3.4_554)").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"1999_12_31", "2014_13_01", "2014_3_1", "2024_12_01", "notes.txt"}));
    EXPECT_FALSE(QFileInfo::exists(normal + "Empty(1.2.3.6_554)"));
    EXPECT_EQ(QDir(alarm + "Gate(1.2.3.4_554)").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"2024_10_05"});
}

// Links in the record tree lead elsewhere: a day folder that is a link, and links to a file and
// a folder inside a day, go as links on both roads; what they point at is not the clean-up's. A
// device folder that is a link leads out of the disk: it stays, and so does every day behind it.
TEST_F(DiskServerFixture, LinksInTheRecordTreeGoAsLinksAndTheirTargetsStay) {
    struct Road {
        const char* name;
        QDateTime now;
        int procDiskFull;
        uint64_t freeOnD;
    };
    const Road roads[] = {
        {"retention", QDateTime(QDate(2014, 7, 1), QTime(12, 0)), 0, 100000},
        {"full disk", QDateTime(QDate(2014, 5, 8), QTime(12, 0)), 1, 2048},
    };
    const QString outside = tree.path() + "outside";
    const QString gateDay = tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2014_05_06");
    const QString hallDay = tree.dayFolder('D', "Normal", "Hall(1.2.3.5_554)", "2014_05_06");
    const auto link = [](const QString& target, const QString& at) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    };
    const QString linkedCamera = tree.path() + "linked-camera";
    const QString yard = tree.driveFolder('D') + "/VOV/Record/Normal/Yard(1.2.3.6_554)";
    QDir().mkpath(QFileInfo(yard).path());
    ASSERT_TRUE(link(linkedCamera, yard));
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        RecordTree::makeFile(outside, "evidence.avi", 1000);
        RecordTree::makeFile(linkedCamera + "/2014_05_06", "evidence.avi", 1000);
        RecordTree::makeFile(outside + "/sub", "evidence.avi", 1000);
        RecordTree::makeFile(gateDay, "a_CH01_00_00_00.avi", 4 << 20);
        RecordTree::makeFile(tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2014_05_07"), "a_CH01_00_00_00.avi");
        ASSERT_TRUE(link(outside + "/evidence.avi", gateDay + "/file-link.avi"));
        ASSERT_TRUE(link(outside + "/sub", gateDay + "/folder-link"));
        QDir().mkpath(QFileInfo(hallDay).path());
        ASSERT_TRUE(link(outside, hallDay));

        server->SetClock([&] { return road.now; });
        server->OnRecordOptionsChanged(Options("D", road.procDiskFull), 0);
        freeMB = {{'D', road.freeOnD}};
        server->RunCheckPass();

        EXPECT_FALSE(QFileInfo::exists(gateDay));
        EXPECT_FALSE(QFileInfo(hallDay).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(outside + "/evidence.avi"));
        EXPECT_TRUE(QFileInfo::exists(outside + "/sub/evidence.avi"));
        EXPECT_TRUE(QFileInfo(yard).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(linkedCamera + "/2014_05_06/evidence.avi"));
        EXPECT_TRUE(server->PendingDeletions().isEmpty());
    }
}

// A file that is being recorded is never deleted: its day stays pending, listed in
// "DeleteInfo.xml", and goes on the first pass after the recording ends.
TEST_F(DiskServerFixture, OpenRecordingSurvivesCleanUpAndItsDayGoesLater) {
    const QString recording = DayKeptBehindAnOpenRecording();
    const QString day = QFileInfo(recording).path();
    const QString finished = RecordTree::makeFile(day, "1.2.3.4_554_CH01_22_00_00.avi");

    server->RunCheckPass();
    EXPECT_TRUE(QFileInfo::exists(recording));
    EXPECT_FALSE(QFileInfo::exists(finished));
    const QString pending = "D:\\VOV\\Record\\Normal\\Gate(1.2.3.4_554)\\2014_01_01";
    EXPECT_EQ(server->PendingDeletions(), QStringList{pending});
    server->RunCheckPass();  // still recording: listed once, not twice
    EXPECT_EQ(server->PendingDeletions(), QStringList{pending});
    QFile info(TDiskServer::DeleteInfoPath());
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readAll().toStdString(), "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<DeleteInfo>\r\n<Dir>" +
                                                pending.toStdString() + "</Dir>\r\n</DeleteInfo>");
    info.close();

    server->UnregisterRecordingFile(recording);  // the native form names the same file
    server->RunCheckPass();
    EXPECT_FALSE(QFileInfo::exists(day));
    EXPECT_TRUE(server->PendingDeletions().isEmpty());
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readAll().toStdString(), "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<DeleteInfo></DeleteInfo>");
}

// A day waiting to be deleted again is deleted only while it lies in the drive's folder: its camera
// folder turned into a link out of the disk since (moved away, a link left in its place) leads the
// delete nowhere, and the day leaves the list.
TEST_F(DiskServerFixture, ADayWaitingForItsRetryIsNotDeletedThroughALinkedCameraFolder) {
    const QString camera = tree.driveFolder('D') + "/VOV/Record/Normal/Gate(1.2.3.4_554)";
    const QString recording = DayKeptBehindAnOpenRecording();
    server->RunCheckPass();
    ASSERT_EQ(server->PendingDeletions().size(), 1);
    server->UnregisterRecordingFile(recording);

    const QString outside = tree.path() + "outside-camera";
    ASSERT_TRUE(QDir().rename(camera, outside));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(camera).constData()), 0);
    server->RunCheckPass();
    EXPECT_TRUE(QFileInfo::exists(outside + "/2014_01_01/1.2.3.4_554_CH01_23_00_00.avi"));
    EXPECT_TRUE(QFileInfo(camera).isSymLink());
    EXPECT_TRUE(server->PendingDeletions().isEmpty());
}

TEST_F(DiskServerFixture, StopDuringALongCleanUpReturnsAndLosesNothingElse) {
    const QString normal = tree.driveFolder('C') + "/VOV/Record/Normal/";
    for (int device = 0; device < 20; ++device)
        for (int day = 1; day <= 28; ++day)
            RecordTree::makeFile(normal + QStringLiteral("Dev(1.2.3.%1_554)/2010_02_%2").arg(device).arg(day, 2, 10, QChar('0')),
                                 "a_CH01_00_00_00.avi", 10);
    RecordTree::makeFile(normal + "Dev(1.2.3.99_554)/2030_01_01", "keep_CH01_00_00_00.avi", 10);
    server->SetClock([] { return QDateTime(QDate(2011, 1, 1), QTime(0, 0)); });
    freeMB = {{'C', 100000}};
    server->OnRecordOptionsChanged(Options("C"), 0);
    server->SetCheckInterval(1);
    server->StartDiskSrvr();
    ASSERT_TRUE(ProcessUntil([&] { return !QFileInfo::exists(normal + "Dev(1.2.3.0_554)/2010_02_01"); }));
    server->StopDiskSrvr();  // joins, whether the pass was over or not
    EXPECT_TRUE(QFileInfo::exists(normal + "Dev(1.2.3.99_554)/2030_01_01/keep_CH01_00_00_00.avi"));
    server->StartDiskSrvr();  // and starts again
    ASSERT_TRUE(ProcessUntil([&] { return !QFileInfo::exists(normal + "Dev(1.2.3.19_554)"); }));
    server->StopDiskSrvr();

    // Each start opened a trace file of its own in today's folder of the disk server's log.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const QDir traces(tree.driveFolder('C') + "/DiskServerLog/" + today);
    const QStringList files = traces.entryList(QDir::Files);
    ASSERT_GE(files.size(), 1);
    QFile trace(traces.filePath(files.last()));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(trace.readAll()).contains("TDiskServer启动磁盘管理线程"));
}

namespace {

// Real bytes, so the file system counts them.
void WriteFile(const QString& folder, const QString& name, qint64 bytes) {
    QDir().mkpath(folder);
    QFile f(folder + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, 'v');
    for (qint64 left = bytes; left > 0; left -= block.size()) ASSERT_GT(f.write(block.left(std::min<qint64>(left, block.size()))), 0);
}

QString Day(const QDate& date) { return date.toString("yyyy_MM_dd"); }
}  // namespace

// The reported case: a 64 MB disk, 8 MB reserve, four channels recording today and on the days
// before. The check makes room from the oldest day and leaves today alone; a disk filled by
// other files is not emptied of recordings.
TEST_F(DiskServerFixture, SixtyFourMegabyteDiskWithFourChannels) {
    SmallDisk disk(tree.driveFolder('D'), "64m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    server->SetFreeSpaceFn({});  // the kernel's free space
    const QDate today = QDate::currentDate();
    const QStringList channels = {"Gate(1.2.3.4_554)", "Hall(1.2.3.5_554)", "Yard(1.2.3.6_554)", "Door(1.2.3.7_554)"};
    for (const QString& channel : channels) {
        for (int back = 3; back >= 1; --back)
            WriteFile(tree.dayFolder('D', "Normal", channel, Day(today.addDays(-back))), "a_CH01_10_00_00.avi", 3 << 20);
        WriteFile(tree.dayFolder('D', "Normal", channel, Day(today)), "a_CH01_08_00_00.avi", 2 << 20);
    }
    // Each channel is writing a file of today's.
    QStringList open;
    for (const QString& channel : channels) {
        const QString folder = tree.dayFolder('D', "Normal", channel, Day(today));
        WriteFile(folder, "a_CH01_09_00_00.avi", 4 << 20);
        open << folder + "/a_CH01_09_00_00.avi";
        server->RegisterRecordingFile(open.last());
    }
    server->OnRecordOptionsChanged(Options("D", 1, 8), 0);
    ASSERT_LE(server->GetFreeSpaceMB('D'), 8u);  // 36 + 8 + 16 MB written

    server->RunCheckPass();
    EXPECT_GT(server->GetFreeSpaceMB('D'), 8u);
    for (const QString& channel : channels) {
        EXPECT_FALSE(QFileInfo::exists(tree.dayFolder('D', "Normal", channel, Day(today.addDays(-3)))));
        EXPECT_TRUE(QFileInfo::exists(tree.dayFolder('D', "Normal", channel, Day(today.addDays(-2)))));
        EXPECT_TRUE(QFileInfo::exists(tree.dayFolder('D', "Normal", channel, Day(today)) + "/a_CH01_08_00_00.avi"));
    }
    for (const QString& file : open) EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(server->PendingDeletions().isEmpty());

    // Another program fills the disk, and the days left are small: the one day that may go
    // (half of three, today kept) would not bring back 8 MB, so nothing is deleted and the
    // main frame is told to stop recording.
    for (const QString& channel : channels)
        for (int back : {2, 1})
            QFile::resize(tree.dayFolder('D', "Normal", channel, Day(today.addDays(-back))) + "/a_CH01_10_00_00.avi",
                          512 << 10);
    WriteFile(tree.driveFolder('D'), "other.bin", (qint64(server->GetFreeSpaceMB('D')) - 1) << 20);
    ASSERT_LE(server->GetFreeSpaceMB('D'), 8u);
    frame.messages.clear();
    server->RunCheckPass();
    Deliver();
    EXPECT_EQ(DayFolders(tree).size(), 12);  // three days of four channels
    ASSERT_EQ(frame.count(WM_DISK_STOP_RECORD), 1);
    EXPECT_EQ(frame.messages.back().wParam, WPARAM(TDiskServer::kStopReserveUnmet));
    for (const QString& file : open) server->UnregisterRecordingFile(file);
}

// Full disks refuse every record start, retried every two seconds per channel: the refusal is
// traced once until the state changes (a start succeeds, then the disks fill again), and the
// trace file never grows past its bound.
TEST_F(DiskServerFixture, ARepeatedRefusalIsTracedOnceUntilTheStateChanges) {
    freeMB = {{'D', 100}, {'E', 100}};
    server->OnRecordOptionsChanged(Options("DE"), 0);
    server->StartDiskSrvr();
    const QString folder = TraceFolder();
    const auto traced = [&](const char* text) { return TracedCount(text); };
    const char* refused = "分配路径失败";
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Gate(), "");
    EXPECT_EQ(traced(refused), 1);
    freeMB['D'] = 90000;
    EXPECT_NE(Gate(), "");
    freeMB['D'] = 100;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Gate(), "");
    EXPECT_EQ(traced(refused), 2);
    server->StopDiskSrvr();
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        EXPECT_LE(file.size(), qint64(TDiskServer::kTraceFileBytes)) << file.fileName().toStdString();
}

// Every record start refused for a full disk used to wake the check thread, which then walked the
// whole record tree each time (every 2 s with a schedule retrying). Now one refusal wakes it early,
// and later ones leave the walk to the regular check until a pass sees the state change.
TEST_F(DiskServerFixture, RefusedStartsWakeTheCheckEarlyOncePerStateChange) {
    freeMB = {{'D', 100}, {'E', 100}};
    server->OnRecordOptionsChanged(Options("DE", 1), 0);  // delete the oldest, but there is nothing
    constexpr int kIntervalMs = 400;
    server->SetCheckInterval(kIntervalMs);
    const char* nothingToDelete = "没有查找到最早视频录像目录]";
    server->StartDiskSrvr();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Gate(), "");
    ASSERT_TRUE(ProcessUntil([&] { return TracedCount(nothingToDelete) >= 1; }));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Gate(), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a retry now and then, as a schedule does
    }
    server->StopDiskSrvr();
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // The regular passes and an early one for each state the passes saw (none yet, then full).
    EXPECT_LE(TracedCount(nothingToDelete), elapsedMs / kIntervalMs + 3) << elapsedMs << " ms";
}

// The program's exit stops the disk server, waiting for its thread: a repair copy running there
// stops between two blocks, and the recording stays as it was.
TEST_F(DiskServerFixture, AStopEndsARepairCopyAndLeavesTheRecording) {
    const QString folder = tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2024_05_01");
    const QString path = RecordTree::makeCutRecording(folder, "a_CH01_08_00_00.avi", RecordTree::kSlowRepairPicture);
    ASSERT_FALSE(path.isEmpty());
    if (!RecordTree::RoomForCopy(folder, RecordTree::kSlowRepairPicture)) GTEST_SKIP() << "no room for a repair copy";
    const struct stat before = RecordTree::StatOf(path);
    freeMB = {{'D', 100000}};
    server->OnRecordOptionsChanged(Options("D", 0, 0), 0);
    server->SetClock([] { return QDateTime(QDate(2024, 5, 2), QTime(12, 0)); });
    server->SetCheckInterval(1);
    server->StartDiskSrvr();
    const auto copies = [&] { return QDir(folder).entryList({"*.repair*"}, QDir::Files); };
    ASSERT_TRUE(ProcessUntil([&] { return !copies().isEmpty(); }));
    server->StopDiskSrvr();
    EXPECT_EQ(copies(), QStringList());
    const struct stat after = RecordTree::StatOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
}

// A repair copy left by a run that ended during it goes at the next start; one of this run stays.
TEST_F(DiskServerFixture, RepairCopiesLeftByAnEarlierRunAreRemoved) {
    const QString folder = tree.dayFolder('D', "Normal", "Gate(1.2.3.4_554)", "2024_05_01");
    const QString earlier = RecordTree::makeFile(folder, "a_CH01_08_00_00.avi.repair-Ab12Cd", 1000);
    const QString older = RecordTree::makeFile(folder, "a_CH01_09_00_00.avi.repair", 1000);
    for (const QString& file : {earlier, older}) {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const QString current = RecordTree::makeFile(folder, "a_CH01_10_00_00.avi.repair-Ef34Gh", 1000);
    const QString recording = RecordTree::makeFile(folder, "a_CH01_08_00_00.avi", 1000);
    freeMB = {{'D', 100000}};
    server->OnRecordOptionsChanged(Options("D"), 0);
    server->SetClock([] { return QDateTime(QDate(2024, 5, 2), QTime(12, 0)); });
    server->SetCheckInterval(1);
    server->StartDiskSrvr();
    ASSERT_TRUE(ProcessUntil([&] { return !QFileInfo::exists(earlier) && !QFileInfo::exists(older); }));
    server->StopDiskSrvr();
    EXPECT_TRUE(QFileInfo::exists(current));
    EXPECT_TRUE(QFileInfo::exists(recording));
}

// A record disk whose folder is missing takes no file and nothing makes its folder: the disk with
// the most room is passed over at the start, the operator is told once, the disk is used again
// once its folder is back, and losing it again between two files is told again.
TEST_F(DiskServerFixture, AMissingRecordDiskFolderIsToldOnceTakesNoFileAndIsUsedAgainOnceBack) {
    const QString onD = QStringLiteral("D:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    const QString onE = QStringLiteral("E:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    ASSERT_TRUE(QDir(tree.driveFolder('D')).removeRecursively());
    freeMB = {{'D', 100000}, {'E', 5000}};
    server->OnRecordOptionsChanged(Options("DE"), 0);
    EXPECT_EQ(server->CurrentRecordDisk(), QChar('E'));
    EXPECT_EQ(Gate(), onE);
    server->RunCheckPass();
    server->RunCheckPass();
    Deliver();
    ASSERT_EQ(frame.count(WM_DISK_ABSENT), 1);
    EXPECT_EQ(frame.messages.back().wParam, WPARAM('D'));
    EXPECT_FALSE(QFileInfo::exists(tree.driveFolder('D')));

    // Back: chosen again as at the start, the disk with the most room takes the next file.
    ASSERT_TRUE(QDir().mkdir(tree.driveFolder('D')));
    server->RunCheckPass();
    EXPECT_EQ(Gate(), onD);

    // Gone again before the next file: that file goes to E, and the operator hears of it again.
    ASSERT_TRUE(QDir(tree.driveFolder('D')).removeRecursively());
    freeMB['E'] = 80000;
    frame.messages.clear();
    EXPECT_EQ(Gate(), onE);
    server->RunCheckPass();
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_ABSENT), 1);
    EXPECT_FALSE(QFileInfo::exists(tree.driveFolder('D')));
}

// The archive disk is mounted by fstab at D's folder. Unmounted between two files, its mount point
// is an empty folder of the disk below: it takes no file until the disk is mounted again.
TEST_F(DiskServerFixture, AnEmptyMountPointTakesNoFileUntilItsDiskIsMountedAgain) {
    const QString mountPoint = tree.driveFolder('D');
    {
        QFile fstab(tree.file("fstab"));
        ASSERT_TRUE(fstab.open(QIODevice::WriteOnly));
        fstab.write("# <file system> <mount point> <type> <options> <dump> <pass>\n"
                    "UUID=0a1b2c3d / ext4 errors=remount-ro 0 1\n"
                    "LABEL=archive " + QFile::encodeName(mountPoint) + " ext4 noauto,nofail 0 2\n");
    }
    SetFstabPath(tree.file("fstab"));
    struct Restore {
        ~Restore() { SetFstabPath({}); }
    } restore;
    const QString onD = QStringLiteral("D:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    const QString onE = QStringLiteral("E:\\VOV\\Record\\Normal\\Gate(192.168.1.64_554)");
    freeMB = {{'D', 100000}, {'E', 5000}};
    {
        SmallDisk disk(mountPoint, "1m");
        if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
        server->OnRecordOptionsChanged(Options("DE"), 0);
        EXPECT_EQ(Gate(), onD);
    }
    ASSERT_TRUE(QFileInfo(mountPoint).isDir());
    EXPECT_EQ(Gate(), onE);
    Deliver();
    ASSERT_EQ(frame.count(WM_DISK_ABSENT), 1);
    EXPECT_EQ(frame.messages.back().wParam, WPARAM('D'));
    server->RunCheckPass();
    EXPECT_TRUE(QDir(mountPoint).isEmpty());

    SmallDisk again(mountPoint, "1m");
    ASSERT_TRUE(again.mounted());
    EXPECT_EQ(Gate(), onD);
    Deliver();
    EXPECT_EQ(frame.count(WM_DISK_ABSENT), 1);
}

namespace {
// The log rows of a kind that name a folder, as the log query shows them. (Earlier tests of this
// program queued rows of their own trees, written once the log writer runs.)
std::vector<std::string> LogDetails(int subtype, const QString& folder) {
    std::vector<std::string> details;
    for (Recordset r = OpenRecordset("select DETAIL from Log where LogSubType = ? and instr(DETAIL, ?) > 0 order by ID",
                                     {subtype, folder});
         !r.IsEOF(); r.MoveNext())
        details.push_back(r.Field("DETAIL").toString().toStdString());
    return details;
}
}  // namespace

// Local playback holds a file of the oldest day open when the clean-up deletes that day: the file
// system frees its blocks only when playback lets it go. The space counts as freed at once, so the
// next pass deletes no second day; each deleted day has its one log row naming disk, camera and day.
TEST_F(DiskServerFixture, AFileHeldOpenByPlaybackCountsAsFreedAndEachDeletedDayIsLogged) {
    SmallDisk disk(tree.driveFolder('D'), "8m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    for (const char* name : {"SysConfig_ENU.sql", "Table.xml"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, tree.file(name)));
    ASSERT_EQ(g_EventTextTable.Load(), 1);
    ASSERT_EQ(EnsureConfigDatabase(1, QStringLiteral("192.0.2.10")), ConfigDbBuild::Created);
    ASSERT_TRUE(OpenConfigDatabase());
    LogServer().StartLogSrvr();
    server->SetFreeSpaceFn({});  // the kernel's free space
    const QDate today = QDate::currentDate();
    const QString camera = QStringLiteral("Gate(1.2.3.4_554)");
    for (int back = 3; back >= 1; --back)
        WriteFile(tree.dayFolder('D', "Normal", camera, Day(today.addDays(-back))), "a_CH01_10_00_00.avi", 2 << 20);
    WriteFile(tree.dayFolder('D', "Normal", camera, Day(today)), "a_CH01_08_00_00.avi", 1 << 20);
    server->OnRecordOptionsChanged(Options("D", 1, 2), 0);
    ASSERT_LE(server->GetFreeSpaceMB('D'), 2u);

    QFile played(tree.dayFolder('D', "Normal", camera, Day(today.addDays(-3))) + "/a_CH01_10_00_00.avi");
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    server->RunCheckPass();
    EXPECT_FALSE(QFileInfo::exists(tree.dayFolder('D', "Normal", camera, Day(today.addDays(-3)))));
    for (int pass = 0; pass < 3; ++pass) server->RunCheckPass();
    EXPECT_TRUE(QFileInfo::exists(tree.dayFolder('D', "Normal", camera, Day(today.addDays(-2)))));
    played.close();
    server->RunCheckPass();
    EXPECT_TRUE(QFileInfo::exists(tree.dayFolder('D', "Normal", camera, Day(today.addDays(-2)))));

    // Expiry deletes the next day, logged as such.
    DiskServerOptions keepOne = Options("D", 1, 2);
    keepOne.NormalRecSaved = 1;
    server->OnRecordOptionsChanged(keepOne, 1);
    server->RunCheckPass();
    EXPECT_FALSE(QFileInfo::exists(tree.dayFolder('D', "Normal", camera, Day(today.addDays(-2)))));
    LogServer().StopLogSrvr();
    const QString dayOnD = "D:\\  " + tree.driveFolder('D') + "  VOV\\Record\\Normal\\" + camera + '\\';
    const QString folder = tree.driveFolder('D');
    EXPECT_EQ(LogDetails(60174, folder),
              std::vector<std::string>{("Oldest recordings deleted to make room: " + dayOnD + Day(today.addDays(-3))).toStdString()});
    EXPECT_EQ(LogDetails(60173, folder),
              std::vector<std::string>{("Recordings past their days to keep deleted: " + dayOnD + Day(today.addDays(-2))).toStdString()});
    Database::Shared().Close();
    LogServer().StartLogSrvr();
}
