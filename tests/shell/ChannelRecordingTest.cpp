// Local recording of a channel of the simulated device: the weekly schedule scan starts it inside
// its slot and stops it outside, the day change continues it in a file under the new date, and
// the recordings read back with FFmpeg. The program's clock is moved, the timers are called.
#include "common/FreePort.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "ChannelEventsFixture.h"
#include "common/TzScope.h"
#include "devices/TDiskServer.h"
#include "foundation/DbAccess.h"
#include "platform/Drives.h"
#include "platform/FilesInUse.h"
#include "platform/VideoSurface.h"
#include "platform/WinTime.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "common/FrameClocks.h"
#include "common/MediaFileFacts.h"
#include "common/SmallDisk.h"
#include "shell/devicelink/RecordFileName.h"

#include "sdk/media/AviHeader.h"

#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>


namespace {



SYSTEMTIME At(const QDate& day, int hour, int minute, int second) {
    SYSTEMTIME t;
    t.wYear = day.year(), t.wMonth = day.month(), t.wDay = day.day();
    t.wHour = hour, t.wMinute = minute, t.wSecond = second;
    return t;
}

class ChannelRecordingTest : public ChannelEventsTest {
protected:
    void TearDown() override {
        ChannelEventsTest::TearDown();
        SetClockSource({});
        CIDevice::SetRecordStreamType(0);
    }
    void RecordAllMonday(CIDevice* channel) {
        ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Monday) values (?,?,?)",
                               {52, "All Monday", QString(96, QChar('3'))}));
        frame->Plans()->LoadTimeSchedule();
        channel->SetRecScheduleID(52);
    }
    int Seen(const std::string& call) const { return int(std::count(views->calls.begin(), views->calls.end(), call)); }
    void SetNow(const SYSTEMTIME& t) {
        const int64_t ms = LocalTimeToSeconds(t) * 1000;
        SetClockSource([ms] { return ms; });
    }
    void Scan() { frame->OnTimer(ChannelRecorder::kScheduleTimer); }
    // Lets the stream deliver some pictures.
    bool FramesPass(int count) {
        const int start = frames;
        return WaitFor([&] { return frames >= start + count; });
    }

    TzScope zone{"UTC"};
    // The last Sunday up to today: near the real date, so the disk server's clean-up of old
    // days leaves the test's folders alone.
    QDate sunday = QDate::currentDate().addDays(-(QDate::currentDate().dayOfWeek() % 7));
    QDate monday = sunday.addDays(1);
    int frames = 0;
};

}  // namespace

// A recording is told as started only once its file holds a picture. One whose camera cannot be
// reached waits for it: its failed link is told once, naming the device and why, the stream keeps
// trying, and its stop names no file, for the empty one is not kept.
TEST_F(ChannelRecordingTest, ARecordingIsToldOnceItHasPicturesAndAnUnreachableCameraIsToldOnce) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    const int closedPort = FreePort();
    CChannel* reached = AddCamera("Gate", sim.port());
    CChannel* unreached = AddCamera("Yard", closedPort, 0, kChannelId + 0x10);
    RecordAllMonday(reached);
    unreached->SetRecScheduleID(reached->GetRecScheduleID());
    SetNow(At(monday, 10, 0, 0));
    Scan();
    ASSERT_NE(reached->IsRecording(), 0);
    ASSERT_NE(unreached->IsRecording(), 0);
    const QString reachedFile = reached->GetRecordFileName(), unreachedFile = unreached->GetRecordFileName();
    EXPECT_FALSE(reached->RecordBegun());  // waiting for the camera: nothing told yet
    for (const std::string& call : views->calls) EXPECT_EQ(call.find("info "), std::string::npos) << call;

    const std::string started =
        QStringLiteral("info Recording started Gate(127.0.0.1_%1):%2").arg(sim.port()).arg(reachedFile).toStdString();
    const std::string failed = QStringLiteral("info Recording waits for the camera; the link failed: "
                                              "Yard(127.0.0.1_%1): the camera refused the connection")
                                   .arg(closedPort)
                                   .toStdString();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(frame);
        return views->Has(started) && views->Has(failed);
    })) << ::testing::PrintToString(views->calls);
    EXPECT_TRUE(reached->RecordBegun());
    EXPECT_FALSE(unreached->RecordBegun());
    // The stream tries again and again; the operator hears of it once.
    WaitFor([] { return false; }, 2500);
    QCoreApplication::sendPostedEvents(frame);
    Scan();
    EXPECT_EQ(Seen(started), 1);
    EXPECT_EQ(Seen(failed), 1);
    EXPECT_NE(unreached->IsRecording(), 0);
    EXPECT_TRUE(WaitFor([&] {
        return GetRecordCount("select * from Log where LogSubType = 60002 and DETAIL = ?",
                              {QString::fromStdString(failed.substr(5))}) == 1;
    }));

    views->calls.clear();
    frame->Parts().Find<ChannelRecorder>()->StopAllDeviceRecord();
    EXPECT_TRUE(views->Has(
        QStringLiteral("info Recording stopped before the camera sent a picture; no file was kept: Yard(127.0.0.1_%1)")
            .arg(closedPort)
            .toStdString()))
        << ::testing::PrintToString(views->calls);
    for (const std::string& call : views->calls)
        EXPECT_EQ(call.find(unreachedFile.toStdString()), std::string::npos) << call;
    WaitFilesClosed();
    EXPECT_FALSE(QFile::exists(unreachedFile));
    EXPECT_GT(VideoPacketsIn(reachedFile), 0);
}

TEST_F(ChannelRecordingTest, ScheduleStartsInsideItsSlotContinuesOverMidnightAndStopsOutside) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    // Active from Sunday 23:45 to Monday 00:15.
    QString sundayText(96, QChar('0')), mondayText(96, QChar('0'));
    sundayText[95] = QChar('3');
    mondayText[0] = QChar('3');
    ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Sunday, Monday) values (?,?,?,?)",
                           {50, "Night", sundayText, mondayText}));
    frame->Plans()->LoadTimeSchedule();

    CChannel* channel = AddCamera("Gate", sim.port());
    channel->SetRecScheduleID(50);
    SetNow(At(sunday, 23, 44, 58));
    frame->SetDateSource([this] { return sunday; });
    frame->OnTimer(108);  // the frame's day is Sunday
    VideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    QObject::connect(&surface, &VideoSurface::frameArrived, [this](QSize) { ++frames; });
    ASSERT_EQ(channel->StartLiveView(&surface, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1 && views->Has("icon 5 1"); }))
        << ::testing::PrintToString(views->calls) << " link " << channel->GetLinkState();

    Scan();
    EXPECT_EQ(channel->IsRecording(), 0);  // before the slot

    SetNow(At(sunday, 23, 45, 1));
    Scan();
    ASSERT_NE(channel->IsRecording(), 0);
    const QString folder = QStringLiteral("C:\\VOV\\Record\\Normal\\Gate(127.0.0.1_%1)").arg(sim.port());
    const QString first = ToNativePath(RecordFileName(folder, At(sunday, 23, 45, 1), "127.0.0.1", sim.port(), 1));
    EXPECT_EQ(channel->GetRecordFileName().toStdString(), first.toStdString());
    EXPECT_TRUE(first.endsWith(QStringLiteral("/127.0.0.1_%1_CH01_23_45_01.avi").arg(sim.port())));
    EXPECT_TRUE(IsFileInUse(first));  // clean-up leaves the file being written alone
    // The library's begin report comes back through the frame to the tree icon.
    EXPECT_TRUE(WaitFor([&] { return views->Has("icon 6 1"); }));
    ASSERT_TRUE(FramesPass(40));

    // Midnight: the file is closed and the recording goes on under the new date's folder.
    SetNow(At(monday, 0, 0, 1));
    frame->SetDateSource([this] { return monday; });
    frame->OnTimer(108);
    const QString second = ToNativePath(RecordFileName(folder, At(monday, 0, 0, 1), "127.0.0.1", sim.port(), 1));
    EXPECT_EQ(channel->GetRecordFileName().toStdString(), second.toStdString());
    EXPECT_FALSE(IsFileInUse(first));
    Scan();  // still inside: nothing changes
    EXPECT_EQ(channel->GetRecordFileName().toStdString(), second.toStdString());
    ASSERT_TRUE(FramesPass(40));

    views->calls.clear();
    SetNow(At(monday, 0, 15, 0));
    Scan();
    EXPECT_EQ(channel->IsRecording(), 0);
    EXPECT_TRUE(views->Has("icon 6 0"));
    EXPECT_TRUE(views->Has(QStringLiteral("info Recording stopped Gate(127.0.0.1_%1)%2").arg(sim.port()).arg(second)
                               .toStdString()));
    Scan();
    EXPECT_EQ(channel->IsRecording(), 0);

    WaitFilesClosed();
    EXPECT_GT(VideoPacketsIn(first), 10);
    EXPECT_GT(VideoPacketsIn(second), 10);
    channel->StopLiveView();
}

// A channel in its plan records whether or not a window shows it: with no window the scan
// opens the channel's own record stream, and the recording's stop closes it. A disk with no
// room starts nothing and is told once, however often the scan asks.
TEST_F(ChannelRecordingTest, APlanRecordsWithNoWindowAndFullDisksGiveNoRecording) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Monday) values (?,?,?)", {51, "All Monday",
                                                                                         QString(96, QChar('3'))}));
    frame->Plans()->LoadTimeSchedule();
    CChannel* channel = AddCamera("Gate", sim.port());
    channel->SetRecScheduleID(51);
    SetNow(At(monday, 10, 0, 0));

    DiskServer().SetFreeSpaceFn([](QChar) { return uint64_t(0); });
    for (int pass = 0; pass < 40; ++pass) Scan();
    EXPECT_EQ(channel->IsRecording(), 0);
    EXPECT_EQ(channel->RecordStreamHandle(), 0);
    EXPECT_EQ(views->calls, (std::vector<std::string>{QStringLiteral("info Recording could not start Disk full Gate(127.0.0.1_%1)")
                                                          .arg(sim.port())
                                                          .toStdString()}));

    DiskServer().SetFreeSpaceFn({});
    Scan();
    ASSERT_NE(channel->IsRecording(), 0);
    EXPECT_EQ(channel->IsConnected(), 0);  // no window, no preview stream
    EXPECT_NE(channel->RecordStreamHandle(), 0);
    const QString file = channel->GetRecordFileName();
    EXPECT_TRUE(WaitFor([&] { return views->Has("icon 6 1"); }));
    EXPECT_TRUE(WaitFor([&] { return sim.clients(1) == std::make_pair(1, 0); }));
    WaitFor([] { return false; }, 2000);  // some pictures
    Scan();  // still inside: the same file goes on
    EXPECT_EQ(channel->GetRecordFileName(), file);

    EXPECT_EQ(frame->ToggleChannelRecord(channel), 1);  // stopped
    EXPECT_EQ(channel->RecordStreamHandle(), 0);
    EXPECT_TRUE(WaitFor([&] { return sim.clients(1) == std::make_pair(0, 0); }));
    WaitFilesClosed();
    EXPECT_GT(VideoPacketsIn(file), 10);
}

// At the day change a recording that no window shares goes on into the new day's file on the
// stream it holds: the device keeps one client, and the device's drawn clock runs on from the old
// file into the new one within a picture group, where a reconnect would start it again at 0.
TEST_F(ChannelRecordingTest, ADayChangeGoesOnIntoTheNewDaysFileOnTheStreamItHolds) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Monday, Tuesday) values (?,?,?,?)",
                           {53, "Monday and Tuesday", QString(96, QChar('3')), QString(96, QChar('3'))}));
    frame->Plans()->LoadTimeSchedule();
    CChannel* channel = AddCamera("Gate", sim.port());
    channel->SetRecScheduleID(53);
    SetNow(At(monday, 23, 59, 50));
    frame->SetDateSource([this] { return monday; });
    frame->OnTimer(108);
    Scan();
    ASSERT_NE(channel->IsRecording(), 0);
    const intptr_t stream = channel->RecordStreamHandle();
    const QString first = channel->GetRecordFileName();
    ASSERT_TRUE(WaitFor([&] { return views->Has("icon 6 1"); }));
    ASSERT_TRUE(WaitFor([&] { return sim.clients(1) == std::make_pair(1, 0); }));
    WaitFor([] { return false; }, 4000);  // the device's clock passes a few seconds

    const QDate tuesday = monday.addDays(1);
    SetNow(At(tuesday, 0, 0, 1));
    frame->SetDateSource([tuesday] { return tuesday; });
    frame->OnTimer(108);
    const QString second = channel->GetRecordFileName();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.contains(tuesday.toString("yyyy_MM_dd"))) << second.toStdString();
    EXPECT_EQ(channel->RecordStreamHandle(), stream);
    EXPECT_FALSE(IsFileInUse(first));
    EXPECT_TRUE(IsFileInUse(second));
    EXPECT_TRUE(WaitFor([&] { return Seen("icon 6 1") == 2; })) << ::testing::PrintToString(views->calls);
    WaitFor([] { return false; }, 2000);
    EXPECT_EQ(sim.clients(1), std::make_pair(1, 0));
    channel->StopRecord();
    WaitFilesClosed();

    const FileFrameClocks ended = ReadFrameClocks(first), going = ReadFrameClocks(second);
    ASSERT_GT(ended.readable, 0);
    ASSERT_GT(going.readable, 0);
    EXPECT_GE(ended.lastSecond, 3);
    EXPECT_LE(std::abs(going.firstSecond - ended.lastSecond), 1)
        << "the device's clock ends the first file at " << ended.lastSecond << " s and starts the second at "
        << going.firstSecond << " s";
}

// The record folder lies on a disk that fills up while the file grows, and no other record disk
// can take the recording: the operator is told once that the disk is full, the recording ends with
// its mark off, and the schedule scan starts the channel again once the disk has room. The cut
// file reads back to its last whole frame.
TEST_F(ChannelRecordingTest, AFileThatCannotBeWrittenIsToldForItsDiskAndEndsTheRecordingWithNoOtherDisk) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    const QString deviceFolder =
        ToNativePath(QStringLiteral("C:\\VOV\\Record\\Normal\\Gate(127.0.0.1_%1)").arg(sim.port()));
    ASSERT_TRUE(QDir().mkpath(deviceFolder));
    SmallDisk disk(deviceFolder, "96k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";

    CChannel* channel = AddCamera("Gate", sim.port());
    SetNow(At(monday, 10, 0, 0));
    VideoSurface surface;
    surface.resize(320, 180);
    surface.show();
    ASSERT_EQ(channel->StartLiveView(&surface, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1 && views->Has("icon 5 1"); }));
    ASSERT_EQ(frame->ToggleChannelRecord(channel), 1);
    ASSERT_NE(channel->IsRecording(), 0);
    const QString failed = channel->GetRecordFileName();

    const std::string told = "info Recordings could not be written on record disk " +
                             DriveRootWithFolder("C:\\").toStdString() + ": Disk full";
    ASSERT_TRUE(WaitFor([&] { return views->Has(told); }, 60000)) << ::testing::PrintToString(views->calls);
    EXPECT_TRUE(WaitFor([&] { return channel->IsRecording() == 0 && views->calls.back() == "icon 6 0"; }))
        << ::testing::PrintToString(views->calls);
    EXPECT_TRUE(views->Has(QStringLiteral("info Recording could not start Disk full Gate(127.0.0.1_%1)")
                               .arg(sim.port()).toStdString()));
    EXPECT_EQ(std::count(views->calls.begin(), views->calls.end(), told), 1);
    EXPECT_FALSE(IsFileInUse(failed));
    EXPECT_TRUE(WaitFor([] { return GetRecordCount("select * from Log where LogSubType = 60172") == 1; }));
    media::AviVideoHeader header;
    ASSERT_TRUE(media::ReadAviVideoHeaderFromFile(failed.toStdString(), header));
    EXPECT_GT(header.length, 0u);
    EXPECT_GE(VideoPacketsIn(failed), int(header.length));

    // Room again: the disk server's next check takes the disk back, and the schedule scan records
    // anew at its next pass.
    ASSERT_TRUE(disk.resize("64m"));
    DiskServer().RunCheckPass();
    SetNow(At(monday, 10, 0, 30));
    RecordAllMonday(channel);
    Scan();
    ASSERT_NE(channel->IsRecording(), 0);
    const QString next = channel->GetRecordFileName();
    EXPECT_NE(next, failed);
    EXPECT_TRUE(WaitFor([&] { return Seen("icon 6 1") == 2; }));
    EXPECT_EQ(frame->ToggleChannelRecord(channel), 1);  // stopped: the file ends whole
    channel->StopLiveView();
    WaitFilesClosed();
    EXPECT_GT(VideoPacketsIn(next), 0);
}

// Record disk D (an archive disk of 1 MB) fills while two channels record on it; C has room. The
// operator is told once that D is full, both recordings go on into files on C without an end the
// operator must mend, and what D holds reads back.
TEST_F(ChannelRecordingTest, AFullRecordDiskIsToldOnceAndTheRecordingsGoOnOnTheDiskWithRoom) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    const QString archive = dir.file("archive");
    ASSERT_TRUE(QDir().mkpath(archive));
    SmallDisk disk(archive, "1m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    {
        QFile drives(dir.file("Drives.ini"));
        ASSERT_TRUE(drives.open(QIODevice::WriteOnly));
        drives.write("[Drives]\nD=" + QFile::encodeName(archive) + "\n");
    }
    ReloadDriveMap();
    DiskServer().SetFreeSpaceFn({});  // the kernel's free space
    DiskServerOptions options = app->m_sysConfig.DiskOptions();
    options.ResSize = 0;
    options.Disk = "D";
    DiskServer().OnRecordOptionsChanged(options, 0);
    options.Disk = "DC";  // C too, while D stays the disk recorded on
    DiskServer().OnRecordOptionsChanged(options, 1);
    ASSERT_EQ(DiskServer().CurrentRecordDisk(), QChar('D'));

    CChannel* gate = AddCamera("Gate", sim.port());
    CChannel* hall = AddCamera("Hall", sim.port(), 0, kChannelId + 16);
    SetNow(At(monday, 10, 0, 0));
    ASSERT_EQ(frame->ToggleChannelRecord(gate), 1);
    ASSERT_EQ(frame->ToggleChannelRecord(hall), 1);
    const QString failed = gate->GetRecordFileName();
    ASSERT_TRUE(failed.startsWith(archive + '/')) << failed.toStdString();

    const std::string told =
        "info Recordings could not be written on record disk " + DriveRootWithFolder("D:\\").toStdString() + ": Disk full";
    ASSERT_TRUE(WaitFor([&] { return views->Has(told); }, 60000)) << ::testing::PrintToString(views->calls);
    const QString onC = DriveFolder('C');
    EXPECT_TRUE(WaitFor([&] {
        return gate->GetRecordFileName().startsWith(onC) && hall->GetRecordFileName().startsWith(onC);
    })) << gate->GetRecordFileName().toStdString() << " " << hall->GetRecordFileName().toStdString();
    WaitFor([] { return false; }, 2000);  // some pictures on C
    EXPECT_NE(gate->IsRecording(), 0);
    EXPECT_NE(hall->IsRecording(), 0);
    EXPECT_EQ(std::count(views->calls.begin(), views->calls.end(), told), 1);
    EXPECT_TRUE(WaitFor([] { return GetRecordCount("select * from Log where LogSubType = 60172") == 1; }));
    // One end on D and one file begun on C each: a recording already on C is not started again
    // when the record disk moves.
    const auto rows = [](const char* pattern) {
        return GetRecordCount("select * from Log where LogSubType = 60002 and DETAIL like ?", {QString(pattern)});
    };
    EXPECT_TRUE(WaitFor([&] { return rows("Record file begun %") == 2; }));
    for (const char* pattern : {"Recording stopped Gate(%", "Recording stopped Hall(%", "Record file begun Gate(%",
                                "Record file begun Hall(%"})
        EXPECT_EQ(rows(pattern), 1) << pattern;
    const QString onGate = gate->GetRecordFileName(), onHall = hall->GetRecordFileName();
    EXPECT_EQ(frame->ToggleChannelRecord(gate), 1);
    EXPECT_EQ(frame->ToggleChannelRecord(hall), 1);
    WaitFilesClosed();
    EXPECT_GT(VideoPacketsIn(failed), 0);
    EXPECT_GT(VideoPacketsIn(onGate), 0);
    EXPECT_GT(VideoPacketsIn(onHall), 0);
}

// At midnight every recording channel closes its file and starts the next on the UI thread. A
// QMAGRAccess channel that records on a stream of its own lets that new connection settle
// before it records, but the window does not stand still for it.
TEST_F(ChannelRecordingTest, RestartingRecordStreamsLeavesTheWaitToTheStreams) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    CIDevice::SetRecordStreamType(1);  // the sub-stream records; the main stream is shown
    constexpr int kChannels = 4;
    std::vector<CChannel*> channels;
    std::vector<std::unique_ptr<VideoSurface>> surfaces;
    for (int i = 0; i < kChannels; ++i) {
        channels.push_back(AddCamera(QStringLiteral("Cam%1").arg(i), sim.port(), 3, kChannelId + 16 * i));
        surfaces.push_back(std::make_unique<VideoSurface>());
        surfaces.back()->resize(320, 180);
        ASSERT_EQ(channels.back()->StartLiveView(surfaces.back().get(), nullptr), 1);
        // One stream at a time: four handshakes at once on a loaded machine can outlast the wait.
        ASSERT_TRUE(WaitFor([&] { return channels.back()->GetLinkState() == 1; }, 60000)) << i;
    }
    SetNow(At(sunday, 23, 59, 0));
    for (CChannel* channel : channels) ASSERT_EQ(frame->ToggleChannelRecord(channel), 1);
    ASSERT_TRUE(WaitFor([&] { return Seen("icon 6 1") == kChannels; }, 60000)) << ::testing::PrintToString(views->calls);

    SetNow(At(monday, 0, 0, 1));
    QElapsedTimer restart;
    restart.start();
    frame->Parts().Find<ChannelRecorder>()->ReStartRecord();
    // Far below the one wait of each channel in a row (kChannels x 500 ms) that froze the window.
    EXPECT_LT(restart.elapsed(), kChannels * kRecordStreamSettleMs / 2);

    std::vector<QString> files;
    for (CChannel* channel : channels) files.push_back(channel->GetRecordFileName());
    EXPECT_TRUE(WaitFor([&] { return Seen("icon 6 1") == 2 * kChannels; }, 60000))
        << ::testing::PrintToString(views->calls);
    for (CChannel* channel : channels) {
        channel->StopRecord();  // the files end whole
        channel->StopLiveView();
    }
    WaitFilesClosed();
    for (const QString& file : files) EXPECT_GT(VideoPacketsIn(file), 0) << file.toStdString();
}

// A record file that cannot be created is no start: the operator is told it could not start and
// the channel does not show as recording.
TEST_F(ChannelRecordingTest, AFileThatCannotBeCreatedIsNoStart) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    // A plain file stands where the device's record folder would go.
    const QString deviceFolder =
        ToNativePath(QStringLiteral("C:\\VOV\\Record\\Normal\\Gate(127.0.0.1_%1)").arg(sim.port()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deviceFolder).absolutePath()));
    QFile blocker(deviceFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CChannel* channel = AddCamera("Gate", sim.port());
    VideoSurface surface;
    surface.resize(320, 180);
    ASSERT_EQ(channel->StartLiveView(&surface, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1 && views->Has("icon 5 1"); }));
    SetNow(At(monday, 9, 0, 0));
    views->calls.clear();
    EXPECT_EQ(frame->ToggleChannelRecord(channel), 1);
    // The file is created beside the UI thread: the refusal comes once that was tried.
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(frame);
        return channel->IsRecording() == 0;
    }));
    EXPECT_TRUE(views->Has("icon 6 0"));
    ASSERT_FALSE(views->calls.empty());
    EXPECT_EQ(views->calls.back().rfind("info Recording could not start Gate", 0), 0u) << views->calls.back();
    // The log row names the device and the channel, as the notice does.
    EXPECT_TRUE(WaitFor([&] {
        return GetRecordCount("select * from Log where LogSubType = 60002 and DETAIL like ?",
                              {QStringLiteral("Recording could not start Gate(127.0.0.1_%1):%_CH01_%").arg(sim.port())}) == 1;
    }));
    channel->StopLiveView();
}

TEST(RecordFileNameTest, AnAddressNeverOpensAFolderOfItsOwn) {
    const SYSTEMTIME t = At(QDate(2026, 12, 14), 9, 5, 7);
    EXPECT_EQ(RecordFileName("D:\\r", t, QStringLiteral("127.0.0.1/ch1/0?x=/../../ESCAPED"), 28554, 1),
              "D:\\r\\2026_12_14\\127.0.0.1_ch1_0?x=_.._.._ESCAPED_28554_CH01_09_05_07.avi");
}

// A recording that ends and starts again within a second takes the next free second's name in
// the form the record search reads; a taken last second of a day moves into the next day.
TEST(RecordFileNameTest, ANewFileNeverTakesTheNameOfOneOnDisk) {
    struct Case {
        const char* name;
        SYSTEMTIME at;
        QStringList taken;
        QString expected;
    };
    const QString day = QStringLiteral("D:\\r\\2026_12_14\\127.0.0.1_554_CH02_");
    const Case cases[] = {
        {"free", At(QDate(2026, 12, 14), 9, 5, 7), {}, day + "09_05_07.avi"},
        {"taken", At(QDate(2026, 12, 14), 9, 5, 7), {day + "09_05_07.avi"}, day + "09_05_08.avi"},
        {"two taken", At(QDate(2026, 12, 14), 9, 5, 59), {day + "09_05_59.avi", day + "09_06_00.avi"},
         day + "09_06_01.avi"},
        {"last second taken", At(QDate(2026, 12, 14), 23, 59, 59), {day + "23_59_59.avi"},
         "D:\\r\\2026_12_15\\127.0.0.1_554_CH02_00_00_00.avi"},
    };
    for (const Case& c : cases) {
        const auto exists = [&](const QString& name) { return c.taken.contains(name); };
        EXPECT_EQ(FreeRecordFileName("D:\\r", c.at, "127.0.0.1", 554, 2, exists), c.expected) << c.name;
    }
    EXPECT_EQ(FreeRecordFileName("D:\\r", At(QDate(2026, 12, 14), 9, 5, 7), "127.0.0.1", 554, 2,
                                 [](const QString&) { return true; }),
              QString());
}
