// One preview window against the simulated device's real RTSP server, as an operator uses it:
// the channel plays into window 0 and the picture moves, a recording of five seconds and a
// snapshot leave files that FFmpeg reads back.
#include "common/FileBytes.h"
#include "common/ReadOnlyPath.h"
#include "common/SmallDisk.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "common/TempDir.h"
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PreviewSurface.h"
#include "common/MediaFileFacts.h"
#include "platform/ProgramDir.h"
#include "sdk/media/ThreadReaper.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>


namespace {



int RedPixels(const QImage& image, const QRect& area) {
    int red = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}

int AmberPixels(const QImage& image, const QRect& area) {
    int amber = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            amber += c.red() > 200 && c.green() > 140 && c.green() < 210 && c.blue() < 80;
        }
    return amber;
}

}  // namespace

TEST(PreviewLive, ChannelPlaysRecordsAndSnapshotsInWindowZero) {
    SimRtspProcess sim(1, "admin", "secret");
    ASSERT_TRUE(sim.isReady());
    TempDir dir;
    const QString avi = dir.file("rec/ch1.avi");
    ResetLiveViewHooks();
    LiveViewHooks& hooks = GetLiveViewHooks();
    hooks.userRight = [] { return kLiveViewRight; };
    hooks.captureFolder = [&dir] { return dir.file("Capture"); };
    hooks.toggleChannelRecord = [&avi](CIDevice* channel) {
        if (channel->IsRecording()) channel->StopRecord();
        else channel->StartRecord(avi, 60);
    };
    CIDevice::SetRecordStreamType(0);

    DeviceRecord cameraRow;
    cameraRow.nType = 4;
    cameraRow.Name = QStringLiteral("Gate");
    cameraRow.DevIP = QStringLiteral("127.0.0.1");
    cameraRow.DevPort = sim.port();
    cameraRow.LoginName = QStringLiteral("admin");
    cameraRow.LoginPsw = QStringLiteral("secret");
    cameraRow.UniqueID = 900;
    DeviceRecord channelRow;
    channelRow.ChNo = 1;
    channelRow.ID = 1;
    channelRow.Name = QStringLiteral("Door");
    channelRow.UniqueID = 901;
    TDeviceCache cache;
    auto* camera = new CIPCamera(cameraRow);
    auto* channel = new CChannel(channelRow);
    channel->SetParent(camera);
    cache.AddDevice(camera);
    cache.AddDevice(channel);
    SetGlobalDeviceCache(&cache);
    SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR "/"));  // the drawn skin
    {
        CVideoMngDlg grid;
        grid.resize(640, 480);
        grid.ChangeLayout(4, 0);
        grid.show();
        CVideoPViewDlg* window = grid.GetWnd(0);
        const QImage idle = window->grab().toImage();
        int frames = 0;
        QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });

        grid.PlayInSelectedWindow(channel);
        ASSERT_EQ(window->CurrentChannel(), channel);
        ASSERT_TRUE(WaitFor([&] { return channel->GetLinkState() == 1 && frames > 2; }));
        window->SetState(5, 1);  // what the frame does on the link event
        const QImage first = window->grab().toImage();
        const int seen = frames;
        ASSERT_TRUE(WaitFor([&] { return frames > seen + 10; }));
        const QImage later = window->grab().toImage();
        EXPECT_NE(first, idle);
        EXPECT_NE(first, later);
        // For a look by eye: the grid with one live window.
        QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
        grid.grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/preview_grid.png"));

        window->ToggleRecord();
        EXPECT_TRUE(window->IsRecordShown());
        QElapsedTimer recording;
        recording.start();
        WaitFor([&] { return recording.elapsed() >= 5000; }, 60000);
        // Amber until the recorder hears of the file's first picture, red from then on.
        const QImage waiting = window->VideoArea()->grab().toImage();
        EXPECT_GT(AmberPixels(waiting, RecordMarkRect(waiting.rect())), 0);
        EXPECT_EQ(RedPixels(waiting, RecordMarkRect(waiting.rect())), 0);
        channel->NoteRecordBegun();
        window->VideoArea()->update();
        const QImage marked = window->VideoArea()->grab().toImage();
        EXPECT_GT(RedPixels(marked, RecordMarkRect(marked.rect())), 0);
        EXPECT_EQ(window->CaptureSnapshot(), 1);
        window->ToggleRecord();
        EXPECT_FALSE(window->IsRecordShown());

        ThreadReaper::Instance().WaitAll();  // the file is closed beside, in its recorder's lane
        const MediaFileFacts recorded = ReadMediaFile(avi);
        EXPECT_TRUE(recorded.opened);
        EXPECT_GT(recorded.videoPackets, 50);
        const QString snapshot = window->LastSnapshotPath();
        EXPECT_TRUE(snapshot.startsWith(dir.file("Capture/Realtime/Gate/CH1/"))) << snapshot.toStdString();
        const MediaFileFacts picture = ReadMediaFile(snapshot);
        EXPECT_TRUE(picture.opened);
        EXPECT_EQ(picture.width, 640);

        // Pressed twice more at once (within a second, as a person does): each picture is a file
        // of its own, named as announced, and the earlier ones stay as they were.
        const QByteArray firstBytes = ReadAll(snapshot);
        QStringList taken{snapshot};
        for (int press = 0; press < 2; ++press) {
            EXPECT_EQ(window->CaptureSnapshot(), 1);
            taken << window->LastSnapshotPath();
        }
        taken.removeDuplicates();
        EXPECT_EQ(taken.size(), 3) << taken.join(' ').toStdString();
        for (const QString& file : taken) EXPECT_TRUE(ReadMediaFile(file).opened) << file.toStdString();
        EXPECT_EQ(ReadAll(snapshot), firstBytes);

        // With no capture folder set, pictures go to the program folder's, never to the root.
        hooks.captureFolder = [] { return QString(); };
        ASSERT_EQ(LiveViewCaptureFolder(), QStringLiteral(VANTREL_BINARY_DIR "/Capture"));
        EXPECT_EQ(window->CaptureSnapshot(), 1);
        const QString fallback = window->LastSnapshotPath();
        EXPECT_TRUE(fallback.startsWith(QStringLiteral(VANTREL_BINARY_DIR "/Capture/Realtime/Gate/CH1/")))
            << fallback.toStdString();
        EXPECT_TRUE(ReadMediaFile(fallback).opened);
        QFile::remove(fallback);

        // A disk that does not take the picture: the capture fails, the notice names the
        // picture and the cause, and no empty or cut file is left.
        QStringList notices;
        hooks.notify = [&notices](int, const QString& text, const QString&) { notices << text; };
        const QString captures = dir.file("Capture");
        hooks.captureFolder = [&captures] { return captures; };
        const QString day = captures + "/Realtime/Gate/CH1/" + QDate::currentDate().toString("yyyy-MM-dd");
        g_UiTextTable.Load();
        ASSERT_FALSE(GetLangText(12480).isEmpty());
        for (const int cause : {12480, 12482}) {
            SCOPED_TRACE(cause);
            SmallDisk disk(captures, "256k");
            ASSERT_TRUE(QDir().mkpath(day));
            std::unique_ptr<ReadOnlyPath> readOnly;
            if (cause == 12480 ? !disk.fill() : !(readOnly = std::make_unique<ReadOnlyPath>(captures))->refused()) {
                std::printf("[ SKIPPED  ] a full or read-only disk needs root\n");
                continue;
            }
            notices.clear();
            EXPECT_EQ(window->CaptureSnapshot(), 0);
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].contains(GetLangText(cause).arg(QDir::toNativeSeparators(day)))) << notices[0].toStdString();
            EXPECT_TRUE(notices[0].contains(GetLangText(12485).section('%', 1).section(' ', 1))) << notices[0].toStdString();
            EXPECT_EQ(FilesLeftBelow(captures), QStringList{});
        }

        window->StopPlay();
        EXPECT_EQ(channel->IsConnected(), 0);
        EXPECT_EQ(channel->GetPlayWndIndex(), -1);
    }
    SetProgramDirOverride(QString());
    SetGlobalDeviceCache(nullptr);
    ResetLiveViewHooks();
}
