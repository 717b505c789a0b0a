// The stream owner's counting: which holder's step opens a device stream, which closes one, and
// which streams are bound to the windows that show them, with the device calls faked so each
// open and close is counted.
#include "devices/ChannelStreams.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

class FakeWindow : public media::FrameSink {
public:
    QSize frameSize() const override { return QSize(320, 180); }
    void presentFrame(const QImage&) override { ++frames; }
    void clearFrame() override { ++cleared; }
    void setDrawCallback(media::DrawCallback) override {}
    int frames = 0;
    int cleared = 0;
};

struct FakeDevice {
    int opens = 0;
    int closes = 0;
    int logouts = 0;
    intptr_t next = 100;
    int failingType = -1;
    std::map<intptr_t, media::FrameSink*> shown;  // what each open handle is bound to
    ChannelStreams::Calls Calls() {
        ChannelStreams::Calls calls;
        calls.open = [this](int type, intptr_t& login) -> intptr_t {
            ++opens;
            login = 7;
            return type == failingType ? 0 : ++next;
        };
        calls.close = [this](intptr_t handle, intptr_t login) {
            if (handle) ++closes;
            if (login) ++logouts;
            shown.erase(handle);
        };
        calls.show = [this](intptr_t handle, media::FrameSink* sink) { shown[handle] = sink; };
        return calls;
    }
    int Bound() const {
        int bound = 0;
        for (const auto& [handle, sink] : shown) bound += sink != nullptr;
        return bound;
    }
};

// Holders as the channel has them: its view, a pop-up, the recording, the alarm recording.
enum Holder { View, Popup, Record, Alarm, kHolders };
// 'h' holds (type, window 0 none / 1 / 2), 'r' releases, 'o' reopens with the record on type.
struct Step {
    char op;
    Holder holder;
    int type = 0;
    int window = 0;
};

TEST(ChannelStreams, OpensForTheFirstHolderClosesAfterTheLastAndShowsWhileAWindowDoes) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int opens, closes, openAtEnd, boundAtEnd;
    };
    const Case cases[] = {
        {"one stream for view and recording, closed after the last",
         {{'h', View, 0, 1}, {'h', Record, 0}, {'r', View}, {'r', Record}}, 1, 1, 0, 0},
        {"the recording outlives the window and decodes for nobody",
         {{'h', View, 0, 1}, {'h', Record, 0}, {'r', View}}, 1, 0, 1, 0},
        {"two types, two streams", {{'h', View, 1, 1}, {'h', Record, 0}}, 2, 0, 2, 1},
        {"holding again counts once", {{'h', View, 0, 1}, {'h', View, 0, 1}, {'r', View}}, 1, 1, 0, 0},
        {"a holder moving to another type lets the old stream go", {{'h', View, 1, 1}, {'h', View, 0, 1}}, 2, 1, 1, 1},
        {"releasing what is not held changes nothing", {{'r', View}, {'h', Record, 0}, {'r', Alarm}}, 1, 0, 1, 0},
        {"a pop-up and the view show one stream, either leaves first",
         {{'h', View, 0, 1}, {'h', Popup, 0, 2}, {'r', View}, {'h', View, 0, 1}, {'r', Popup}}, 1, 0, 1, 1},
        {"a stream that cannot open is held by nobody, its login given back", {{'h', View, 2, 1}}, 1, 0, 0, 0},
        {"a reopen opens each stream again for the same holders",
         {{'h', View, 0, 1}, {'h', Popup, 0, 2}, {'h', Record, 1}, {'h', Alarm, 0}, {'o', View, 1}}, 4, 2, 2, 1},
        {"a reopen moves the recording to its type of now",
         {{'h', View, 0, 1}, {'h', Record, 0}, {'o', View, 1}}, 3, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.failingType = 2;
        FakeWindow windows[3];
        const char tags[kHolders] = {};
        ChannelStreams streams(device.Calls());
        for (const Step& step : c.steps) {
            const void* holder = &tags[step.holder];
            if (step.op == 'h') streams.Hold(holder, step.type, step.window ? &windows[step.window] : nullptr);
            if (step.op == 'r') streams.Release(holder);
            if (step.op == 'o')
                streams.ReopenAll([&](const void* h, int type) { return h == &tags[Record] ? step.type : type; });
        }
        EXPECT_EQ(device.opens, c.opens);
        EXPECT_EQ(device.closes, c.closes);
        // Every login taken is given back: with its stream, or at once when that did not open.
        EXPECT_EQ(device.logouts, device.opens - c.openAtEnd);
        EXPECT_EQ(streams.OpenCount(), c.openAtEnd);
        EXPECT_EQ(device.Bound(), c.boundAtEnd);
    }
}

// After a reopen every holder holds the new stream, sharing as before, and every window shows it.
TEST(ChannelStreams, AReopenGivesEveryHolderAndWindowTheNewStream) {
    FakeDevice device;
    FakeWindow grid, popup;
    const char view = 0, pin = 0, record = 0;
    ChannelStreams streams(device.Calls());
    const intptr_t old = streams.Hold(&view, 0, &grid);
    streams.Hold(&pin, 0, &popup);
    streams.Hold(&record, 0, nullptr);
    streams.ReopenAll([](const void*, int type) { return type; });
    const intptr_t now = streams.HandleOf(&view);
    EXPECT_NE(now, old);
    EXPECT_EQ(streams.HandleOf(&pin), now);
    EXPECT_EQ(streams.HandleOf(&record), now);
    ASSERT_TRUE(device.shown[now]);
    device.shown[now]->presentFrame(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(grid.frames, 1);
    EXPECT_EQ(popup.frames, 1);

    // A window that leaves forgets its picture; the other still gets them.
    streams.Release(&pin);
    EXPECT_GT(popup.cleared, 0);
    device.shown[now]->presentFrame(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(grid.frames, 2);
    EXPECT_EQ(popup.frames, 1);
}

// A window two holders show in keeps its pictures while either still shows there, whichever way
// the other moves on (held again elsewhere, shown elsewhere, or let go).
TEST(ChannelStreams, AWindowSharedByTwoHoldersKeepsItsPicturesUntilBothLeave) {
    FakeDevice device;
    FakeWindow shared, other;
    const char view = 0, pin = 0;
    ChannelStreams streams(device.Calls());
    const intptr_t handle = streams.Hold(&view, 0, &shared);
    streams.Hold(&pin, 0, &shared);
    const auto present = [&] { device.shown[handle]->presentFrame(QImage(8, 8, QImage::Format_RGB32)); };

    streams.Hold(&pin, 0, &other);
    present();
    EXPECT_EQ(shared.frames, 1);
    EXPECT_EQ(other.frames, 1);
    streams.Show(&view, &other);
    present();
    EXPECT_EQ(shared.frames, 1);
    EXPECT_GT(shared.cleared, 0);
    EXPECT_EQ(other.frames, 2);
}

}  // namespace
