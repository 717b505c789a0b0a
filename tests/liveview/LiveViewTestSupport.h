/*
 * Lets tests drive the grid and read back what it asked of its channels. SetUp loads the texts,
 * installs the hooks and the message-box answer, registers a camera in the global device cache and
 * only then builds the grid. A test can get channels from AddChannel, preset their answers through
 * public fields such as failStart or picture, act on the grid, and then check the channels'
 * counters and the messages in boxes. TearDown takes the grid away first.
 */
#pragma once
// A channel whose device library is replaced by counters, a grid on a fresh database, and the
// message boxes answered and remembered instead of shown.
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbTestFixture.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/LiveViewHooks.h"

#include <memory>
#include <optional>

// Stands for a channel reached through a device library: it connects at once, draws into the
// window it is given and counts what it was asked.
class FakeChannel : public CChannel {
public:
    explicit FakeChannel(const DeviceRecord& record) : CChannel(record) {}

    int StartLiveView(VideoSurface* window, int* error) override {
        ++starts;
        // A refused start still counts in starts, but leaves connected and shownIn as they were.
        if (failStart) {
            if (error) *error = -1;
            return 0;
        }
        connected = true;
        shownIn = window;
        return 1;
    }
    int StopLiveView() override {
        ++stops;
        connected = false;
        shownIn = nullptr;
        return 0;
    }
    // Leaves starts and connected alone, so a test can tell a move to another window from a new
    // connection.
    int ShowVideo(VideoSurface* window) override {
        ++rebinds;
        shownIn = window;
        return 1;
    }
    int IsConnected() override { return connected ? 1 : 0; }
    // linked is true by default, so the link is up right after StartLiveView; clearing it gives a
    // channel that is connected but has no link.
    int GetLinkState() override { return connected && linked ? 1 : 0; }
    int OpenAudio(int on) override {
        audio = on;
        return 1;
    }
    int OpenTalk(int on) override {
        talk = on;
        return 1;
    }
    int SetRestoreFrame(int value) override {
        restoreValues.push_back(value);
        return 1;
    }
    int GetBitStreamInfoEx(StreamPictureInfo* info) override {
        if (!connected || !info) return 0;
        info->width = uint16_t(picture.width());
        info->height = uint16_t(picture.height());
        // An empty size stands for a connected channel without a picture: the result is 0 even
        // though the fields were written.
        return picture.isEmpty() ? 0 : 1;
    }
    int ShowRect(const QRect* rect) override {
        ++showRects;
        shownRect = rect ? std::optional<QRect>(*rect) : std::nullopt;
        return 1;
    }
    int CommitShowRect() override {
        ++commits;
        return 1;
    }
    int IsRecording() override { return recording; }
    int IsRecordStreamRecording() override { return recording ? 1 : 0; }

    bool connected = false;
    bool linked = true;
    bool failStart = false;
    int recording = 0;
    int starts = 0, stops = 0, rebinds = 0;
    int audio = 0, talk = 0;
    QSize picture{1280, 720};
    std::optional<QRect> shownRect;  // what the library was last asked to show; none: whole picture
    int showRects = 0, commits = 0;
    VideoSurface* shownIn = nullptr;
    std::vector<int> restoreValues;
};

class GridTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(QFile::copy(SourceDataFile("LanTable.xml"), programDir.file("LanTable.xml")));
        g_UiTextTable.Load();
        ASSERT_FALSE(GetLangText(10891).isEmpty());
        ResetLiveViewHooks();
        // Has to follow the reset, which would otherwise undo it.
        GetLiveViewHooks().userRight = [] { return kLiveViewRight; };
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            boxes.append(message);
            return IDOK;
        });
        SetGlobalDeviceCache(&cache);
        camera = new CIPCamera(CameraRecord());
        cache.AddDevice(camera);
        grid = std::make_unique<CVideoMngDlg>();
        grid->resize(800, 600);
        grid->ChangeLayout(16, 0);
        grid->show();
    }
    void TearDown() override {
        // Must come first, while the cache and hooks the grid was built with are still in place.
        grid.reset();
        SetGlobalDeviceCache(nullptr);
        // The installed answer captures this fixture, so it must not outlive it.
        MyMessageBox::SetAnswerFunction({});
        ResetLiveViewHooks();
        DbTest::TearDown();
    }

    static DeviceRecord CameraRecord() {
        DeviceRecord r;
        r.nType = 4;
        r.ID = 1;
        r.Name = QStringLiteral("Gate");
        r.DevIP = QStringLiteral("127.0.0.1");
        r.UniqueID = 100;
        return r;
    }

    // A channel of the camera, registered; ChannelID = chNo.
    FakeChannel* AddChannel(int chNo) {
        DeviceRecord r;
        r.ID = chNo;
        r.ParentID = 1;
        r.ChNo = chNo;
        r.Name = QStringLiteral("Ch%1").arg(chNo);
        // The camera holds 100, so channel numbers start at 1 and are used once each: channel 3
        // becomes 103.
        r.UniqueID = 100 + chNo;
        auto* channel = new FakeChannel(r);
        channel->SetParent(camera);
        cache.AddDevice(channel);
        return channel;
    }

    // Declared before grid, so it is also destroyed after it.
    TDeviceCache cache;
    CIPCamera* camera = nullptr;
    std::unique_ptr<CVideoMngDlg> grid;
    QStringList boxes;
};
