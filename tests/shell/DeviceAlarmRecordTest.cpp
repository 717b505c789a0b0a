// The alarm record each device alarm message becomes, and what the library callbacks post.
#include "common/TempDir.h"
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/DeviceKinds.h"
#include "foundation/TextTable.h"
#include "shell/alarms/DeviceAlarmRecord.h"
#include "shell/devicelink/DeviceMessageCallbacks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class DeviceAlarmRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"), dir.file("LanTable.xml")));
        g_UiTextTable.Load();
        SetUiLanguage(1);  // English
    }
    // Channel 5 of a camera at 192.168.1.20:554 with plans 11 (motion), 12 (input), 13 (video loss).
    void MakeChannel(int model) {
        DeviceRecord cameraRow;
        cameraRow.DevIP = QStringLiteral("192.168.1.20");
        cameraRow.DevPort = 554;
        cameraRow.DevModel = model;
        camera = std::make_unique<CIPCamera>(cameraRow);
        DeviceRecord channelRow;
        channelRow.ChNo = 5;
        channelRow.UniqueID = 77;
        channel = std::make_unique<CChannel>(channelRow);
        channel->SetParent(camera.get());
        channel->SetTriggerID(TRIGGER_MOTION, 11);
        channel->SetTriggerID(TRIGGER_ALARM_INPUT, 12);
        channel->SetTriggerID(TRIGGER_VIDEO_LOST, 13);
    }

    TempProgramDir dir;
    std::unique_ptr<CIPCamera> camera;
    std::unique_ptr<CChannel> channel;
};

std::string State(bool on) { return std::string{char(5), char(0), char(on ? 1 : 0), char(0)}; }

}  // namespace

TEST_F(DeviceAlarmRecordTest, EachAlarmMessageGivesItsRecord) {
    MakeChannel(0);
    struct Case {
        unsigned msg;
        int type, plan;
        const char* source;
        const char* typeText;
    } cases[] = {
        {WM_DEV_MOTION_DETECT, ALARM_MOTION, 11, "192.168.1.20_554_ch05", "Motion detection"},
        {WM_DEV_EVENT_201, ALARM_MOTION, 0, "192.168.1.20_554_ch05 Device alarm", "Motion detection"},
        {WM_DEV_VIDEO_LOST, ALARM_VIDEO_LOST, 13, "192.168.1.20_554_ch005", "Video loss"},
        {WM_DEV_ALARM_INPUT, ALARM_INPUT, 12, "192.168.1.20_554_ch005", "Alarm input"},
    };
    for (const Case& c : cases) {
        const auto alarm = BuildDeviceAlarm(c.msg, channel.get(), std::string(), "admin", 1700000000);
        ASSERT_TRUE(alarm) << c.msg;
        EXPECT_EQ(alarm->AlarmType, c.type) << c.msg;
        EXPECT_EQ(alarm->TriggerID, c.plan) << c.msg;
        EXPECT_EQ(alarm->Source, c.source);
        EXPECT_EQ(alarm->AlarmTypeText, c.typeText);
        EXPECT_EQ(alarm->DevUniqueID, 77u);
        EXPECT_EQ(alarm->UserName, "admin");
        EXPECT_EQ(alarm->time, 1700000000);
        EXPECT_EQ(alarm->RepeatState, ALARM_SINGLE);
    }
    EXPECT_FALSE(BuildDeviceAlarm(WM_DEV_SHOT_FINISHED, channel.get(), {}, "admin", 0));
    EXPECT_FALSE(BuildDeviceAlarm(WM_DEV_MOTION_DETECT, nullptr, {}, "admin", 0));
}

TEST_F(DeviceAlarmRecordTest, AlarmStateDecidesRepeatStateOrDropsTheEnd) {
    struct Case {
        int model;
        unsigned msg;
        std::string state;
        int repeat;  // -1: no record
    } cases[] = {
        {MODEL_PRIVATE_IPC, WM_DEV_MOTION_DETECT, State(true), ALARM_ACTIVE},
        {MODEL_PRIVATE_IPC, WM_DEV_MOTION_DETECT, State(false), ALARM_ENDED},
        {MODEL_PRIVATE_IPC, WM_DEV_MOTION_DETECT, std::string(), ALARM_SINGLE},  // no state bytes came
        {MODEL_PRIVATE_IPC, WM_DEV_MOTION_DETECT, std::string(2, '\1'), ALARM_SINGLE},  // too short to read
        {MODEL_PRIVATE_IPC, WM_DEV_VIDEO_LOST, State(true), ALARM_SINGLE},
        {MODEL_PRIVATE_IPC, WM_DEV_VIDEO_LOST, State(false), -1},
        {MODEL_PRIVATE_IPC, WM_DEV_EVENT_201, State(false), -1},
        {0, WM_DEV_MOTION_DETECT, State(true), ALARM_SINGLE},
        {0, WM_DEV_MOTION_DETECT, State(false), -1},
        {0, WM_DEV_ALARM_INPUT, State(false), -1},
    };
    for (const Case& c : cases) {
        MakeChannel(c.model);
        const auto alarm = BuildDeviceAlarm(c.msg, channel.get(), c.state, "admin", 0);
        SCOPED_TRACE(testing::Message() << "model " << c.model << " msg " << c.msg - WM_USER);
        if (c.repeat < 0) {
            EXPECT_FALSE(alarm);
            continue;
        }
        ASSERT_TRUE(alarm);
        EXPECT_EQ(alarm->RepeatState, c.repeat);
    }
}

TEST(DeviceMessageCallbacks, LibraryMessagesMapToFrameMessages) {
    constexpr uint32_t live = 0x31234, record = 0x31234 | kRecordStreamUserBit;
    struct Case {
        int library;
        unsigned forLive, forRecord;
    } cases[] = {
        {0, WM_DEV_LINK_OK, WM_DEV_LINK_OK},
        {1, WM_DEV_LINK_CONNECTING, WM_DEV_LINK_CONNECTING},
        {2, WM_DEV_LINK_RECONNECT, WM_DEV_LINK_RECONNECT},
        {3, WM_DEV_LINK_FAILED, WM_DEV_LINK_FAILED},
        {4, 0, 0},
        {5, 0, 0},
        {6, 0, 0},
        {0x100, WM_DEV_RECORD_BEGIN, WM_DEV_RECORD_BEGIN},
        {0x101, WM_DEV_RECORD_WRITE_ERROR, WM_DEV_RECORD_WRITE_ERROR},  // ends the recording
        {0x102, 0, 0},
        {0x103, WM_DEV_RECORD_PACKET_FINISH, WM_DEV_RECORD_PACKET_FINISH},
        {0x104, WM_DEV_RECORD_BEGIN_ANOTHER, WM_DEV_RECORD_BEGIN_ANOTHER},
        {0x105, WM_DEV_RECORD_WRITE_ERROR_ANOTHER, WM_DEV_RECORD_WRITE_ERROR_ANOTHER},
        {0x106, 0, 0},
        {0x107, WM_DEV_RECORD_PACKET_FINISH_ANOTHER, WM_DEV_RECORD_PACKET_FINISH_ANOTHER},
        {0x200, WM_DEV_MOTION_DETECT, 0},
        {0x201, WM_DEV_EVENT_201, 0},
        {0x202, WM_DEV_VIDEO_LOST, 0},
        {0x203, WM_DEV_ALARM_INPUT, 0},
        {0x300, WM_DEV_SHOT_FINISHED, WM_DEV_SHOT_FINISHED},  // a window on the recording's stream captures there
        {0x301, WM_DEV_EVENT_301, 0},
        {0x204, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PostedDeviceMessage(c.library, live), c.forLive) << std::hex << c.library;
        EXPECT_EQ(PostedDeviceMessage(c.library, record), c.forRecord) << std::hex << c.library;
    }
}

namespace {

class Receiver : public QObject, public MessageTarget {
public:
    struct Got {
        unsigned msg;
        WPARAM w;
        LPARAM l;
        std::string payload;
    };
    std::vector<Got> got;
    LPARAM OnMessage(const MsgEvent& m) override {
        if (m.message() == WM_DEV_EVENTS_QUEUED) {
            DeliverQueuedDeviceEvents(this, [this](const MsgEvent& merged) { OnMessage(merged); });
            return 0;
        }
        auto text = m.payload<std::string>();
        got.push_back({m.message(), m.wParam(), m.lParam(), text ? *text : std::string()});
        return 0;
    }
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
};

}  // namespace

TEST(DeviceMessageCallbacks, CallbacksPostCopiesOfWhatTheLibraryPointsAt) {
    Receiver frame;
    SetDeviceMessageTarget(&frame);
    char fileName[] = "/rec/a.avi";
    uint8_t state[4] = {3, 0, 1, 0};
    DeviceMessageCallback(1, 0x100, reinterpret_cast<intptr_t>(fileName), 42);
    DeviceMessageCallback(1, 0x200, reinterpret_cast<intptr_t>(state), 42);
    DeviceMessageCallback(1, 0x200, reinterpret_cast<intptr_t>(state), 42 | kRecordStreamUserBit);  // not posted
    DeviceMessageCallback(1, 3, 0, 42 | kRecordStreamUserBit);
    DvsServerMessageCallback(9, kLorvaneMotionInfo, 0, 0, 0, 43);
    DvsServerMessageCallback(9, kLorvaneMotionInfo, 0, 0, 0, 43 | kRecordStreamUserBit);  // not posted
    DvsServerMessageCallback(9, 0x101F6, 0, 0, 0, 43);                                     // not motion
    // The library reuses its buffers once the call returned.
    fileName[1] = 'X';
    state[2] = 0;
    QCoreApplication::sendPostedEvents(&frame);
    SetDeviceMessageTarget(nullptr);
    DeviceMessageCallback(1, 0, 0, 42);  // no frame: dropped
    QCoreApplication::sendPostedEvents(&frame);

    // The alarms came through the queue of merged events, which one message stood for.
    ASSERT_EQ(frame.got.size(), 4u);
    EXPECT_EQ(frame.got[0].msg, WM_DEV_RECORD_BEGIN);
    EXPECT_EQ(frame.got[0].w, 42u);
    EXPECT_EQ(frame.got[0].payload, "/rec/a.avi");
    EXPECT_EQ(frame.got[0].l, 0);  // no stale pointer travels
    EXPECT_EQ(frame.got[1].msg, WM_DEV_MOTION_DETECT);
    EXPECT_EQ(frame.got[1].payload, std::string("\3\0\1\0", 4));
    EXPECT_EQ(frame.got[1].l, 1);  // one record
    EXPECT_EQ(frame.got[2].msg, WM_DEV_MOTION_DETECT);
    EXPECT_EQ(frame.got[2].w, 43u);
    EXPECT_EQ(frame.got[2].payload, "");
    EXPECT_EQ(frame.got[3].msg, WM_DEV_LINK_FAILED);
    EXPECT_EQ(frame.got[3].w, 42u | kRecordStreamUserBit);
}

// Stream threads report while the frame goes away, as at program exit: once the target is
// cleared no thread posts to the frame any more, so deleting it right after is safe. (A post that
// read the target before the clear and posted after the delete used freed memory; AddressSanitizer
// caught one in an operator test's shutdown.) Both roads are taken: link messages post directly,
// alarms through the queue of merged events. The frames are kept, not deleted, so a post that
// comes after the clear is counted here rather than left to a sanitizer to notice.
TEST(DeviceMessageCallbacks, NoStreamThreadPostsToAFrameOnceItsTargetIsCleared) {
    // Counts what reaches it; it never handles a message, so nothing is taken from the queue.
    class CountingFrame : public QObject {
    public:
        int posts = 0;
        bool event(QEvent* e) override {
            if (e->type() == MsgEvent::eventType()) ++posts;
            return QObject::event(e);
        }
    };
    const std::string motion("\1\0\1\0", 4);
    std::atomic<bool> done{false};
    std::vector<std::thread> streams;
    for (int i = 0; i < 4; ++i)
        streams.emplace_back([&, i] {
            const uint32_t channel = 42 + uint32_t(i);
            while (!done) {
                DeviceMessageCallback(1, 3, 0, channel);
                DeviceMessageCallback(1, 0x200, reinterpret_cast<intptr_t>(motion.data()), channel);
            }
        });
    std::vector<std::unique_ptr<CountingFrame>> cleared;
    for (int round = 0; round < 2000; ++round) {
        auto frame = std::make_unique<CountingFrame>();
        SetDeviceMessageTarget(frame.get());
        std::this_thread::yield();
        SetDeviceMessageTarget(nullptr);
        // What was posted before the clear goes with the frame; only a later post stays queued.
        QCoreApplication::removePostedEvents(frame.get());
        cleared.push_back(std::move(frame));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    done = true;
    for (std::thread& stream : streams) stream.join();
    int late = 0;
    for (auto& frame : cleared) {
        QCoreApplication::sendPostedEvents(frame.get());
        late += frame->posts;
    }
    EXPECT_EQ(late, 0) << "messages posted to a frame after its target was cleared";
}
