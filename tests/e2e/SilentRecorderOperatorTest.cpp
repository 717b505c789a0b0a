// A recorder that accepts every connection and never answers holds up no window of the running
// program. The recorder names its camera's address and login only when asked (its channel is on
// the road that asks it), and it goes silent after the operator watched the channel: the saved
// layout brought back at the next start, and a schedule that starts recording while the recorder
// is silent, both leave the window's event loop running (a timer on the UI thread measures it).
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/TzScope.h"
#include "common/UiBlockProbe.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "e2e/RunningClock.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtWidgets/QCheckBox>
#include <optional>

namespace {

using namespace Operator;

// The longest the UI thread may wait outside its event loop. A question to the silent recorder
// on that thread would hold it for seconds (its answer limit is 15 s). The probes here span the
// program's start, whose disk reads, X server round trips and locks shared with stream threads
// slept up to 154 ms on two busy cores; that is the machine's wait, not a device's.
constexpr qint64 kLongestUiWaitMs = 1000;
constexpr int kConnectingText = 10892;

class SilentRecorderOperatorTest : public ShownProgramFixture {
protected:
    void SetUp() override {
        ShownProgramFixture::SetUp();
        ASSERT_TRUE(origin.isReady());
        ASSERT_TRUE(nvr.start({"name=hall,kind=nvr,channels=1,user=admin,password=secret,ch1.user=admin,"
                               "ch1.password=secret"}))
            << nvr.errorString().toStdString();
    }
    void TearDown() override {
        Close();
        SetClockSource({});
        ShownProgramFixture::TearDown();
    }

    // The first start registers the first user and enters the recorder "Hall NVR" with its channel
    // "Stairs" on the schedule given: the recorder is asked for the camera's login, and the
    // stream goes to the camera at the recorder's address and the channel's port, on the sub
    // stream (a recording takes the main stream, on a connection of its own).
    void Start(int recordSchedule, const std::function<void()>& beforeFirstEvents = {}) {
        AppSeams seams = Seams();
        EnterAtFirstRegistration(seams,
                                 {QStringLiteral("Hall"),
                                  {{"ServerName", "Hall NVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", origin.port()},
                                   {"HttpPort", nvr.httpPort("hall")}, {"nType", int(DEV_DVS)}, {"ChannelNum", 1},
                                   {"LoginName", "admin"}, {"LoginPsw", "secret"}},
                                  {{{"ChNo", 1}, {"ChName", "Stairs"}, {"ChnLinkType", 2}, {"ChnRtspport", origin.port()},
                                    {"ProtocolType", 1}, {"StreamType", 1}, {"RecScheduleID", recordSchedule}}}},
                                 [](const EnteredDeviceIds&) {
                                     // Schedule 2 records Mondays from 08:00.
                                     ExecuteSQL(QStringLiteral("update TimeSchedule set Monday = ? where ID = 2"),
                                                {QString(32, u'0') + QString(64, u'3')});
                                 });
        StartShown(seams, beforeFirstEvents);
    }

    // Double-clicks the channel into window 0 and waits for its pictures.
    CIDevice* WatchStairs() {
        WatchInWindow(view, QStringLiteral("Stairs"), 0);
        CIDevice* channel = Grid().GetWnd(0)->CurrentChannel();
        if (!channel) return nullptr;
        return WaitFor([&] { return channel->GetLinkState() == 1; }, 15000) ? channel : nullptr;
    }

    void SilenceTheRecorder() {
        ASSERT_TRUE(nvr.setMode("hall", "noanswer"));
        nvr.requests("hall", true);
    }

    // The recorder was asked about its camera since it went silent.
    bool Asked() const {
        for (const QJsonValue& entry : nvr.requests("hall"))
            if (entry.toObject().value("request").toString().contains("/ini.htm")) return true;
        return false;
    }

    SimRtspProcess origin{1, "admin", "secret"};
    SimDeviceProcess nvr;
    TzScope zone{"UTC"};
};

}  // namespace

TEST_F(SilentRecorderOperatorTest, TheSavedLayoutComesBackConnectingWhileTheRecorderSaysNothing) {
    Start(0);
    ASSERT_TRUE(view);
    ASSERT_TRUE(WatchStairs());
    SaveInSettingsPage(view, [](CDlgPath& page) {
        if (!page.PreviewSaveCheck()->isChecked()) ASSERT_TRUE(Click(page.PreviewSaveCheck()));
    });
    ASSERT_TRUE(CloseWithTitleBar(frame));
    Close();

    SilenceTheRecorder();
    std::optional<UiBlockProbe> probe;
    Start(0, [&] {
        EXPECT_EQ(Grid().GetWnd(0)->IsPlaying(), 0) << "the layout came back before the probe ran";
        probe.emplace();
    });
    ASSERT_TRUE(view);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_TRUE(WaitFor([&] { return window->IsPlaying() && window->StateText() == GetLangText(kConnectingText); }))
        << window->StateText().toStdString();
    ASSERT_TRUE(WaitFor([&] { return Asked(); }));
    ASSERT_TRUE(window->CurrentChannel());
    EXPECT_NE(window->CurrentChannel()->GetLinkState(), 1);
    EXPECT_LT(probe->LongestWaitMs(), kLongestUiWaitMs) << "longest gap " << probe->LongestGapMs() << " ms";
}

TEST_F(SilentRecorderOperatorTest, AScheduleStartsRecordingOnASilentRecorderWithoutHoldingTheWindow) {
    const QDate monday = LastMonday();
    SetRunningClock(monday, 7, 50);
    Start(2);
    ASSERT_TRUE(view);
    CIDevice* channel = WatchStairs();
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->IsRecordStreamRecording(), 0);

    SilenceTheRecorder();
    UiBlockProbe probe;
    SetRunningClock(monday, 8, 10);
    // The 2 s scan starts the recording on its own connection, which asks the silent recorder.
    ASSERT_TRUE(WaitFor([&] { return channel->IsRecordStreamRecording() != 0; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return Asked(); }));
    EXPECT_NE(channel->RecordStreamHandle(), channel->PreviewHandle());
    EXPECT_EQ(channel->GetLinkState(), 1);  // the window plays on
    EXPECT_LT(probe.LongestWaitMs(), kLongestUiWaitMs) << "longest gap " << probe.LongestGapMs() << " ms";
}
