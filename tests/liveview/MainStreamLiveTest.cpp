// The main-stream view against the simulated devices (main 1280 x 720, sub 352 x 288): on every
// road a double click on a window playing the sub stream shows the main stream's pictures over
// it with the title bar hidden while the preview stays linked; a capture there writes a full-size
// JPEG, its log row, notification and pop-up; the next double click brings the grid back with the
// preview still running. Opening and closing many times leaves nothing behind.
#include "LiveViewTestSupport.h"

#include "common/TestDevices.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/SimTransferServer.h"
#include "common/WaitFor.h"
#include "devices/DeviceKinds.h"
#include "devices/QmLoginHandles.h"
#include "devices/TLogServer.h"
#include "devices/VtduMgr.h"
#include "foundation/DbAccess.h"
#include "foundation/EventTextTable.h"
#include "liveview/PreviewSurface.h"
#include "platform/ProgramDir.h"
#include "sdk/parvox/Parvox.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kTransferServerId = 78;

struct Road {
    const char* name;
    int kind;
    int model;
    int vtduId;
    int chNo;
    int linkType;
};

// For a look by eye: the grid as it is now, in the build tree.
void SaveScreenshot(QWidget* grid, const char* name) {
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    grid->grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/") + QLatin1String(name));
}

void DoubleClick(CVideoPViewDlg* window) {
    const QPoint local = window->VideoArea()->geometry().center();
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(local), QPointF(window->mapToGlobal(local)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

QStringList ThreadIds() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
int ThreadCount() { return int(ThreadIds().size()); }

// Each thread's kernel wait point, so a failure says what the extra thread is waiting in.
std::string ThreadWaits() {
    std::string waits;
    for (const QString& id : ThreadIds()) {
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(id));
        wchan.open(QIODevice::ReadOnly);
        waits += id.toStdString() + ":" + wchan.readAll().toStdString() + " ";
    }
    return waits;
}

class MainStreamLiveTest : public GridTest {
protected:
    void SetUp() override {
        QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin"));  // the drawn skin
        GridTest::SetUp();
        ASSERT_TRUE(QFile::copy(SourceDataFile("Table.xml"), programDir.file("Table.xml")));
        g_EventTextTable.Load();
        ASSERT_TRUE(origin.isReady());
        ASSERT_TRUE(sim.start({"name=nvr,kind=nvr,channels=2,user=admin,password=secret,ch1.user=admin,"
                               "ch1.password=secret,ch2.user=admin,ch2.password=secret",
                               "name=vtdu,kind=transfer,stream=0"}))
            << sim.errorString().toStdString();
        const VtduInfo relay = SimTransferServer(sim, "vtdu", kTransferServerId);
        ASSERT_GT(relay.svrPort, 0);
        g_VtduMgr.Add(relay);

        LiveViewHooks& hooks = GetLiveViewHooks();
        hooks.captureFolder = [this] { return programDir.file("Capture"); };
        hooks.mainStreamOnDbClick = [] { return true; };
        hooks.showPicture = [] { return true; };
        hooks.popupPicture = [this](const QString& path) { popups.append(path); };
        hooks.notify = [this](int, const QString& text, const QString&) { notes.append(text); };
        grid->ChangeLayout(4, 0);
        CVideoPViewDlg* window = grid->GetWnd(0);
        QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, window, [this](QSize) { ++previewFrames; });
        QObject::connect(window->MainStreamArea(), &VideoSurface::frameArrived, window, [this](QSize) { ++mainFrames; });
        LogServer().StartLogSrvr();
    }
    void TearDown() override {
        grid->StopAll();
        LogoutAllQmLogins();
        LogServer().StopLogSrvr();
        GridTest::TearDown();
    }

    std::unique_ptr<CIDevice> MakeParent(const Road& road) {
        DeviceRecord r = LoopbackDeviceRow(road.kind, origin.port(), sim.httpPort("nvr"), "secret");
        r.DevModel = road.model;
        r.VtduID = road.vtduId;
        r.Name = QString::fromLatin1(road.name);
        r.UniqueID = nextId++;
        return MakeTestDevice(r);
    }
    std::unique_ptr<CChannel> MakeChannel(const Road& road, CIDevice* parent) {
        DeviceRecord r;
        r.ID = nextId;
        r.ChNo = road.chNo;
        r.ChnLinkType = road.linkType;
        r.ProtocolType = 1;
        r.StreamType = 1;  // the window plays the sub stream
        r.DevPort = origin.port();
        r.Name = QStringLiteral("CH%1").arg(road.chNo);
        r.UniqueID = nextId++;
        auto channel = std::make_unique<CChannel>(r);
        channel->SetParent(parent);
        return channel;
    }

    // A device and channel of the road, the channel played in window 0 once linked with pictures.
    CVideoPViewDlg* PlayRoad(const Road& road, int streamType = 1) {
        channel.reset();
        parent = MakeParent(road);
        channel = MakeChannel(road, parent.get());
        channel->SetStreamType(streamType);
        CVideoPViewDlg* window = grid->GetWnd(0);
        grid->SelectWnd(0);
        previewFrames = mainFrames = 0;
        if (window->PlayChannel(channel.get()) != 1) return nullptr;
        if (!WaitFor([&] { return channel->GetLinkState() == 1 && previewFrames > 2; })) {
            ADD_FAILURE() << road.name << ": link state " << channel->GetLinkState() << ", pictures " << previewFrames;
            return nullptr;
        }
        window->SetState(5, 1);  // what the main frame does on the link event
        return window;
    }

    SimRtspProcess origin{2, "admin", "secret", "1280x720", "352x288"};
    SimDeviceProcess sim;
    QStringList popups, notes;
    int previewFrames = 0, mainFrames = 0;  // pictures of window 0's two areas
    std::unique_ptr<CIDevice> parent;
    std::unique_ptr<CChannel> channel;
    uint32_t nextId = 7000;
};

// The test picture is a white ball on black under a running clock at the top left. The ball's
// size in pixels, when it lies wholly in the lower three quarters of a painted picture (away from
// the clock); -1 otherwise.
int BallPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int top = image.height() / 4;
    int count = 0;
    for (int y = top; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 160) continue;
            const bool edge = y <= top + 1 || y >= image.height() - 2 || x <= 1 || x >= image.width() - 2;
            if (edge) return -1;
            ++count;
        }
    }
    return count > 20 ? count : -1;
}

int LogRowsWith(const QString& text) {
    int rows = 0;
    for (Recordset r = OpenRecordset("select * from Log where LogSubType = 60003"); !r.IsEOF(); r.MoveNext())
        rows += r.Field("DETAIL").toString().startsWith(text);
    return rows;
}

}  // namespace

TEST_F(MainStreamLiveTest, EachRoadShowsTheMainStreamAndCapturesFromIt) {
    const Road roads[] = {
        {"DVR link type 1", DEV_DVS, MODEL_DEFAULT, 0, 2, 1},
        {"DVR link type 0", DEV_DVS, MODEL_DEFAULT, 0, 2, 0},
        {"maker's NVR", DEV_QMNVR, MODEL_QMNVR_ADDED, 0, 2, 0},
        {"private-model camera", DEV_IPC, MODEL_PRIVATE_IPC, 0, 1, 0},
        {"plain camera", DEV_IPC, MODEL_DEFAULT, 0, 1, 0},
        {"DVR behind the transfer relay", DEV_DVS, MODEL_DEFAULT, kTransferServerId, 1, 1},
    };
    const QString shotText = QStringLiteral("Picture captured");
    ASSERT_FALSE(shotText.isEmpty());
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        CVideoPViewDlg* window = PlayRoad(road);
        ASSERT_TRUE(window);
        const bool qm = road.kind == DEV_QMNVR || road.model == MODEL_PRIVATE_IPC;
        const long previewLogin = qm && !g_QmLoginHandles.empty() ? g_QmLoginHandles.back() : 0;
        const int loginHolders = previewLogin ? QM_NET_LoginRefCount(previewLogin) : 0;
        if (&road == &roads[0]) {
            window->ApplyZoom(3);  // around the middle: nobody clicked yet
            const int seen = previewFrames;
            WaitFor([&] { return previewFrames > seen + 2; });
            SaveScreenshot(grid.get(), "preview_zoomed.png");
            window->ApplyZoom(0);
        }

        DoubleClick(window);
        EXPECT_EQ(window->IsSingleWindow(), 1);
        ASSERT_EQ(window->IsMainStreamOpen(), 1);
        ASSERT_TRUE(WaitFor([&] { return window->IsMainStreamShown() && mainFrames > 3; }));
        EXPECT_EQ(window->IsTitleBarShown(), 0);
        EXPECT_FALSE(window->VideoArea()->isVisible());
        ParvoxPictureInfo picture{};
        ASSERT_EQ(Parvox_GetBitStreamInfoEx(window->MainStreamHandle(), &picture), 1);
        EXPECT_EQ(picture.width, 1280);
        EXPECT_EQ(picture.height, 720);
        EXPECT_EQ(channel->GetLinkState(), 1);  // the preview stays linked
        if (&road == &roads[0]) SaveScreenshot(grid.get(), "preview_main_stream.png");
        if (qm) {
            EXPECT_EQ(QM_NET_LoginRefCount(previewLogin), loginHolders + 1);  // the view's own, counted
        }

        // A capture in the view comes from the main stream.
        ASSERT_EQ(window->CaptureSnapshot(), 1);
        const QImage jpeg(window->LastSnapshotPath());
        EXPECT_EQ(jpeg.size(), QSize(1280, 720));
        ASSERT_TRUE(WaitFor([&] { return popups.contains(window->LastSnapshotPath()); }));
        EXPECT_TRUE(notes.filter(shotText).size() > 0);
        // A second press at once is a picture of its own; the first stays.
        const QString first = window->LastSnapshotPath();
        ASSERT_EQ(window->CaptureSnapshot(), 1);
        EXPECT_NE(window->LastSnapshotPath(), first);
        EXPECT_EQ(QImage(window->LastSnapshotPath()).size(), QSize(1280, 720));
        EXPECT_EQ(QImage(first).size(), QSize(1280, 720));
        ASSERT_TRUE(WaitFor([&] { return popups.contains(window->LastSnapshotPath()); }));

        // The second double click restores the grid; the preview goes on.
        DoubleClick(window);
        EXPECT_EQ(window->IsSingleWindow(), 0);
        EXPECT_EQ(window->IsMainStreamOpen(), 0);
        EXPECT_EQ(window->IsTitleBarShown(), 1);
        EXPECT_TRUE(grid->GetWnd(3)->isVisible());
        const int seen = previewFrames;
        EXPECT_TRUE(WaitFor([&] { return previewFrames > seen + 3; }));
        if (qm) {
            EXPECT_EQ(QM_NET_LoginRefCount(previewLogin), loginHolders);  // back to the preview's
        }
        window->StopPlay();
        notes.clear();
    }
    LogServer().StopLogSrvr();
    EXPECT_EQ(LogRowsWith(shotText), 2 * int(std::size(roads)));
}

TEST_F(MainStreamLiveTest, OpeningAndClosingManyTimesLeavesNothingBehind) {
    const Road road{"maker's NVR", DEV_QMNVR, MODEL_QMNVR_ADDED, 0, 2, 0};
    CVideoPViewDlg* window = PlayRoad(road);
    ASSERT_TRUE(window);
    const long previewLogin = g_QmLoginHandles.back();
    const int loginHolders = QM_NET_LoginRefCount(previewLogin);
    const int surfaces = int(window->findChildren<VideoSurface*>().size());
    // One full round first, so that whatever the first main stream starts for good (decoder,
    // window system) is counted; the baseline is then taken once the count has held for a second.
    DoubleClick(window);
    ASSERT_TRUE(WaitFor([&] { return window->IsMainStreamShown() != 0; }));
    DoubleClick(window);
    int threads = ThreadCount();
    for (int held = 0; held < 10; ++held) {
        WaitFor([] { return false; }, 100);
        if (ThreadCount() != threads) held = -1;
        threads = ThreadCount();
    }

    std::vector<long> handles;
    for (int i = 0; i < 200; ++i) {
        DoubleClick(window);
        ASSERT_EQ(window->IsMainStreamOpen(), 1) << i;
        handles.push_back(window->MainStreamHandle());
        if (i % 20 == 0) WaitFor([&] { return window->IsMainStreamShown() != 0; }, 5000);
        DoubleClick(window);
        ASSERT_EQ(window->IsMainStreamOpen(), 0) << i;
    }
    // Stopping while the main stream still connects.
    DoubleClick(window);
    ASSERT_EQ(window->IsMainStreamOpen(), 1);
    handles.push_back(window->MainStreamHandle());
    window->StopPlay();
    EXPECT_EQ(window->IsMainStreamOpen(), 0);
    EXPECT_EQ(window->IsTitleBarShown(), 1);

    for (long handle : handles) EXPECT_EQ(QM_NET_GetClientLinkState(handle), -1) << handle;  // none left running
    EXPECT_EQ(QM_NET_LoginRefCount(previewLogin), loginHolders - 1);  // only the stopped preview's went
    EXPECT_EQ(int(window->findChildren<VideoSurface*>().size()), surfaces);
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threads; }, 40000))
        << ThreadCount() << " > " << threads << "; waiting in " << ThreadWaits();
}

TEST_F(MainStreamLiveTest, APictureMessageAfterStopIsDropped) {
    const Road road{"plain camera", DEV_IPC, MODEL_DEFAULT, 0, 1, 0};
    CVideoPViewDlg* window = PlayRoad(road);
    ASSERT_TRUE(window);
    DoubleClick(window);
    ASSERT_TRUE(WaitFor([&] { return window->IsMainStreamShown() != 0; }));
    // The library reports the picture at once; the window stops before the message is handled.
    // A capture is refused until the first picture is decoded, which a busy machine takes a while over.
    ASSERT_TRUE(WaitFor([&] { return window->CaptureSnapshot() == 1; }, 20000));
    window->StopPlay();
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(popups.isEmpty());
    EXPECT_TRUE(notes.filter(QStringLiteral("Picture captured")).isEmpty());
}

TEST_F(MainStreamLiveTest, ZoomStepThreeShowsTheBallEnlarged) {
    const Road road{"plain camera", DEV_IPC, MODEL_DEFAULT, 0, 1, 0};
    CVideoPViewDlg* window = PlayRoad(road, 0);  // the 1280 x 720 stream
    ASSERT_TRUE(window);
    // The median ball size over the next pictures that show it whole.
    auto ballSize = [&] {
        std::vector<int> sizes;
        QMetaObject::Connection c = QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [&](QSize) {
            const int n = BallPixels(window->VideoArea()->currentFrame());
            if (n > 0) sizes.push_back(n);
        });
        WaitFor([&] { return sizes.size() >= 15; });
        QObject::disconnect(c);
        std::sort(sizes.begin(), sizes.end());
        return sizes.empty() ? 0 : sizes[sizes.size() / 2];
    };
    const int whole = ballSize();
    ASSERT_GT(whole, 0);
    window->ApplyZoom(3);  // around the middle: nobody clicked in the window
    const QRect shown = window->ZoomRectangle().Shown();
    ASSERT_EQ(shown.size(), QSize(960, 540));
    EXPECT_LE((shown.center() - QPoint(640, 360)).manhattanLength(), 12);  // the area's middle, in whole pixels
    const int zoomed = ballSize();
    ASSERT_GT(zoomed, 0);
    // Each side grows by 12/9, the area by 16/9.
    const double ratio = double(zoomed) / whole;
    EXPECT_GT(ratio, 1.45) << zoomed << " / " << whole;
    EXPECT_LT(ratio, 2.15) << zoomed << " / " << whole;
}
