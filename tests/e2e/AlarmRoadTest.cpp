// The road of an alarm through the started program: the simulated device raises motion on a
// channel whose plan records 10 s, rings and pops the video up; the alarm comes back over the
// device's event channel, through the alarm-linkage worker, to the Alarm row, the notification,
// the sound, the pop-up with live pictures and an AVI file of the plan's length in the Alarm
// tree. A repeat within 10 s starts nothing more.
#include "common/MediaFileFacts.h"
#include "common/XDesktop.h"
#include "common/WaitFor.h"
#include "devices/TActionServer.h"
#include "devices/TLogServer.h"
#include "e2e/AlarmPlanSteps.h"
#include "e2e/ArmedRecorderFixture.h"
#include "e2e/OperatorSteps.h"
#include "foundation/DbAccess.h"
#include "platform/Drives.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmHandler.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "shell/frame/MainFrameEventList.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

#include <atomic>


namespace {

// Keeps the sound requests (no audio device is needed) and hands the rest to the program's
// own outputs, so the pop-up is the real one.
class SoundRecorder : public AlarmOutputs {
public:
    explicit SoundRecorder(AlarmOutputs& program) : m_program(program) {}
    std::vector<std::pair<std::string, int>> sounds;
    void PlayAlarmSound(const std::string& file, int seconds) override { sounds.emplace_back(file, seconds); }
    void StopAlarmSound() override { m_program.StopAlarmSound(); }
    void AutoVideoPopup(uint32_t id) override { m_program.AutoVideoPopup(id); }
    void FlashMapPin(uint32_t id) override { m_program.FlashMapPin(id); }

private:
    AlarmOutputs& m_program;
};

// The alarm recording alone takes 10 s; the limit only keeps a broken build from hanging the run.
constexpr int kLimitMs = 60000;


QStringList AlarmFiles() {
    QStringList files;
    QDirIterator it(DriveFolder('C') + QStringLiteral("/VOV/Record/Alarm"), {"*.avi"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    return files;
}

struct AlarmRow {
    int type;
    QString detail;
};

std::vector<AlarmRow> AlarmRows() {
    LogServer().Flush();
    std::vector<AlarmRow> rows;
    Recordset r = OpenRecordset(QStringLiteral("select AlarmType, DETAIL from Alarm order by ID"));
    for (; r.IsOpen() && !r.IsEOF(); r.MoveNext())
        rows.push_back({r.Field("AlarmType").toInt(), r.Field("DETAIL").toString()});
    return rows;
}

class AlarmRoadTest : public ArmedRecorderFixture {
protected:
    void SetUp() override {
        ArmedRecorderFixture::SetUp();
        if (HasFatalFailure()) return;
        // The worker's clock stands still: every alarm after the first is a repeat.
        ActionServer().SetClock([] { return int64_t(0); });
        outputs = std::make_unique<SoundRecorder>(*frame->Parts().Find<AlarmOutputsPart>());
        SetAlarmOutputs(outputs.get());
    }
    void TearDown() override {
        SetAlarmOutputs(nullptr);
        ActionServer().SetClock(nullptr);
        ArmedRecorderFixture::TearDown();
    }

    // Plan 1 (the armed channel's motion plan) records for recordSeconds (an entry of the plan's
    // list) and rings for 5 s when asked, and pops the video up when asked, saved in the alarm
    // plans dialog.
    void SetMotionPlan(const char* recordSeconds, bool sound, bool popup) {
        AlarmPlanChoice plan;
        plan.sound = sound;
        plan.soundFile = QStringLiteral("/sounds/yard.wav");
        plan.ringSeconds = QStringLiteral("5");
        plan.record = true;
        plan.recordSeconds = QString::fromLatin1(recordSeconds);
        plan.popup = popup;
        ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(frame->View(), plan));
    }
    // The channel double-clicked in the device panel plays in window 0, pictures arriving (an
    // alarm recording needs the live stream).
    void ShowLive(CChannel* channel) {
        WatchInWindow(frame->View(), QStringLiteral("Yard 1"), 0);
        CVideoPViewDlg* window = frame->View()->Grid().GetWnd(0);
        ASSERT_EQ(window->CurrentChannel(), channel);
        ASSERT_TRUE(WaitFor([&] { return !window->VideoArea()->currentFrame().isNull(); }, kLimitMs));
        // The stream joins the recorder's event connection beside, in its own lane: the alarms
        // raised from here on reach it whether or not the armed recorder's watch took it up yet.
        ThreadReaper::Instance().WaitAll();
    }

    std::unique_ptr<SoundRecorder> outputs;
};

}  // namespace

TEST_F(AlarmRoadTest, MotionRecordsRingsAndPopsUpOnceWithinTenSeconds) {
    ASSERT_NO_FATAL_FAILURE(SetMotionPlan("10", true, true));
    CChannel* channel = AddArmedRecorder();
    ASSERT_NO_FATAL_FAILURE(ShowLive(channel));

    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([] { return AlarmRows().size() == 1; }, kLimitMs));
    const QString port = QString::number(rtsp.port());
    EXPECT_EQ(AlarmRows()[0].type, ALARM_MOTION);
    EXPECT_EQ(AlarmRows()[0].detail, "Yard(127.0.0.1_" + port + ")_ch01");
    EXPECT_EQ(outputs->sounds, (std::vector<std::pair<std::string, int>>{{"/sounds/yard.wav", 5}}));
    // The start of the alarm recording is announced (notification and operation log alike; the
    // notification may have moved on to the recording's own begin report by now).
    const QString started = "Channel alarm recording started Yard(127.0.0.1_" + port + ") " + channel->GetName();
    EXPECT_TRUE(WaitFor([&] {
        return GetRecordCount(QStringLiteral("select ID from Log where DETAIL = ?"), {started}) == 1;
    }, kLimitMs));
    EXPECT_TRUE(
        WaitFor([&] { return frame->DlgInfo() && frame->DlgInfo()->Message().contains("Yard"); }, kLimitMs));
    // The alarm's pop-up shows the channel live.
    AlarmVideoPopups& popups = frame->Parts().Find<AlarmOutputsPart>()->Popups();
    ASSERT_EQ(popups.FreePopupSlot(), 1);
    ASSERT_TRUE(popups.Window(0)->IsInUse());
    ASSERT_TRUE(WaitFor([&] { return !popups.Window(0)->VideoArea()->currentFrame().isNull(); }, kLimitMs));

    // The end of the alarm and a new start within 10 s: repeats, nothing more is done. A video
    // loss afterwards is a new kind and comes through; by then the repeats have been handled.
    Raise("motion", 0);
    Raise("motion", 1);
    Raise("motion", 0);
    Raise("videolost", 1);
    ASSERT_TRUE(WaitFor([] { return AlarmRows().size() == 2; }, kLimitMs));
    EXPECT_EQ(AlarmRows()[1].type, ALARM_VIDEO_LOST);
    EXPECT_EQ(outputs->sounds.size(), 1u);
    EXPECT_EQ(AlarmFiles().size(), 1);
    EXPECT_FALSE(frame->Parts().Find<AlarmHandler>()->Units().IsPending(int(kChannelId)));

    // The alarm recording ends by itself after the plan's 10 s.
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() == 0; }, kLimitMs));
    WaitFilesClosed();  // the clock may have ended it before its last picture did
    const QStringList files = AlarmFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].contains("/VOV/Record/Alarm/Yard(127.0.0.1_" + port + ")/")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(".avi"));
    EXPECT_NEAR(ReadMediaFile(files[0]).seconds, 10.0, 1.5) << files[0].toStdString();
}

// Motion held past the first 10 s, on the worker's own clock: the alarm is acted on again while
// the recording still runs, and that repeat leaves the recording to end as planned. One whole
// recording of the plan's 20 s, no second one cut off beside it.
TEST_F(AlarmRoadTest, HeldMotionKeepsOneWholeRecordingOfThePlansLength) {
    ActionServer().SetClock(nullptr);
    ASSERT_NO_FATAL_FAILURE(SetMotionPlan("20", false, false));
    CChannel* channel = AddArmedRecorder(kDeviceId + 0x100, kChannelId + 0x100);
    ASSERT_NO_FATAL_FAILURE(ShowLive(channel));

    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([] { return AlarmRows().size() == 1; }, kLimitMs));
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() != 0; }, kLimitMs));
    // The repeat comes 10 to 11 s later, inside the recording's 20 s.
    ASSERT_TRUE(WaitFor([] { return AlarmRows().size() == 2; }, kLimitMs));
    EXPECT_NE(channel->IsAlarmRecording(), 0);
    QTest::qWait(2000);  // held past the repeat, released well before the plan's end
    Raise("motion", 0);
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() == 0; }, kLimitMs));
    WaitFilesClosed();  // the clock may have ended it before its last picture did
    const QStringList files = AlarmFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_GE(ReadMediaFile(files[0]).seconds, 19.5) << files[0].toStdString();
    EXPECT_FALSE(frame->Parts().Find<AlarmHandler>()->Units().IsPending(int(kChannelId + 0x100)));
}

// A pop-up that a click on the main window put behind comes forward again with the channel's
// next alarm: the operator sees every alarm that asks for its video.
TEST_F(AlarmRoadTest, ALaterAlarmBringsItsPopupBackInFront) {
    if (const QString missing = XDesktop::WhyUnavailable(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    std::atomic<int64_t> clock{1000000};
    ActionServer().SetClock([&clock] { return clock.load(); });
    AlarmPlanChoice plan;
    plan.popup = true;
    ASSERT_NO_FATAL_FAILURE(SaveAlarmPlan(frame->View(), plan));
    ASSERT_TRUE(AddArmedRecorder(kDeviceId + 0x200, kChannelId + 0x200));
    CMapVideoDlg* popup = frame->Parts().Find<AlarmOutputsPart>()->Popups().Window(0);

    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([&] { return popup->IsInUse() && popup->isVisible(); }, kLimitMs));
    ASSERT_TRUE(WaitFor([&] { return XDesktop::IsAbove(popup, frame); }, kLimitMs));

    // A click on the grid, away from the pop-up, brings the main window forward.
    QWidget& grid = frame->View()->Grid();
    const QPoint onGrid = grid.mapToGlobal(grid.rect().bottomRight() - QPoint(40, 40));
    ASSERT_FALSE(popup->frameGeometry().contains(onGrid));
    ASSERT_TRUE(XDesktop::ClickAt(onGrid));
    ASSERT_TRUE(WaitFor([&] { return XDesktop::IsAbove(frame, popup); }, kLimitMs));

    clock += 100000;  // a new alarm, not a repeat
    Raise("motion", 0);
    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([] { return AlarmRows().size() >= 2; }, kLimitMs));
    EXPECT_TRUE(WaitFor([&] { return XDesktop::IsAbove(popup, frame); }, kLimitMs)) << "the pop-up stayed behind";
    EXPECT_TRUE(popup->IsInUse());
    ActionServer().SetClock(nullptr);
}

// An alarm on a channel that no window shows, while the camera's video cannot be reached: the
// stream opened for the recording fails, the recording ends at once with the notice that the
// video could not be reached, no file stays and no stream stays open. Once the video is back the
// next alarm records for the plan's time and its stream closes with it; the armed recorder's
// event connection is the one connection left throughout.
TEST_F(AlarmRoadTest, AnUnreachableVideoEndsItsAlarmRecordingWithANoticeAndTheNextOneRecords) {
    std::atomic<int64_t> clock{2000000};
    ActionServer().SetClock([&clock] { return clock.load(); });
    ASSERT_NO_FATAL_FAILURE(SetMotionPlan("10", false, false));
    CChannel* channel = AddArmedRecorder(kDeviceId + 0x300, kChannelId + 0x300);
    ASSERT_TRUE(channel);
    auto eventClients = [&] { return QJsonDocument::fromJson(sim.get("yard", "/sim/events")).object()["clients"].toInt(); };
    auto onlyEvents = [&] { return rtsp.clients(1) == std::make_pair(0, 0) && eventClients() == 1; };
    ASSERT_TRUE(WaitFor(onlyEvents, kLimitMs));

    ASSERT_TRUE(rtsp.stopChannel(1));
    Raise("motion", 1);
    const QString device = "Yard(127.0.0.1_" + QString::number(rtsp.port()) + ") " + channel->GetName();
    const QString unreached = "Alarm recording ended: the channel's video could not be reached " + device;
    ASSERT_TRUE(WaitFor([&] {
        return GetRecordCount(QStringLiteral("select ID from Log where DETAIL = ?"), {unreached}) == 1;
    }, kLimitMs));
    EXPECT_TRUE(WaitFor([&] { return frame->DlgInfo() && frame->DlgInfo()->Message() == unreached; }, kLimitMs));
    EXPECT_EQ(channel->IsAlarmRecording(), 0);
    EXPECT_EQ(channel->IsConnected(), 0);
    WaitFilesClosed();  // the empty file goes with the recording's end, beside
    EXPECT_TRUE(AlarmFiles().isEmpty());
    EXPECT_EQ(GetRecordCount(QStringLiteral("select ID from Log where DETAIL = ?"),
                             {"Channel alarm recording started " + device}),
              0);
    EXPECT_TRUE(WaitFor(onlyEvents, kLimitMs));

    ASSERT_TRUE(rtsp.startChannel(1));
    Raise("motion", 0);
    clock += 100000;  // a new alarm, not a repeat
    Raise("motion", 1);
    ASSERT_TRUE(WaitFor([&] { return AlarmFiles().size() == 1 && channel->IsAlarmRecording() != 0; }, kLimitMs));
    EXPECT_TRUE(WaitFor([&] { return rtsp.clients(1) == std::make_pair(0, 1); }, kLimitMs));
    ASSERT_TRUE(WaitFor([&] { return channel->IsAlarmRecording() == 0; }, kLimitMs));
    EXPECT_TRUE(WaitFor(onlyEvents, kLimitMs));
    EXPECT_EQ(channel->IsConnected(), 0);
    WaitFilesClosed();  // the clock may have ended it before its last picture did
    const QStringList files = AlarmFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_NEAR(ReadMediaFile(files[0]).seconds, 10.0, 1.5) << files[0].toStdString();
    Raise("motion", 0);
    ActionServer().SetClock(nullptr);
}
