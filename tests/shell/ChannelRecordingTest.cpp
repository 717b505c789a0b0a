// Local recording of a channel of the simulated device: the weekly schedule scan starts it inside
// its slot and stops it outside, the day change continues it in a file under the new date, and
// the recordings read back with FFmpeg. The program's clock is moved, the timers are called.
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
#include "shell/AlarmPlanSchedules.h"
#include "common/MediaFileFacts.h"
#include "shell/RecordFileName.h"

#include <QtCore/QDate>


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
    }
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

    EXPECT_GT(VideoPacketsIn(first), 10);
    EXPECT_GT(VideoPacketsIn(second), 10);
    channel->StopLiveView();
}

TEST_F(ChannelRecordingTest, ChannelWaitsForItsLinkAndFullDisksGiveNoRecording) {
    ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Monday) values (?,?,?)", {51, "All Monday",
                                                                                         QString(96, QChar('3'))}));
    frame->Plans()->LoadTimeSchedule();
    CChannel* channel = AddCamera("Gate", 1);
    channel->SetRecScheduleID(51);
    SetNow(At(monday, 10, 0, 0));
    Scan();  // inside its plan, but no live link
    EXPECT_EQ(channel->IsRecording(), 0);
    EXPECT_TRUE(views->calls.empty());

    // No disk with room: nothing starts, the operator is told, the icon stays.
    DiskServer().SetFreeSpaceFn([](QChar) { return uint64_t(0); });
    EXPECT_EQ(frame->ToggleChannelRecord(channel), 0);
    EXPECT_EQ(views->calls, (std::vector<std::string>{"info Recording could not start Disk full Gate(127.0.0.1_1)"}));
    EXPECT_EQ(channel->IsRecording(), 0);
}
