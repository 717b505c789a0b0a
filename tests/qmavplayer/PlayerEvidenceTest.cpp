// What an operator keeps from playback: snapshots and clips, read back with
// FFmpeg and with the record list's own length reader; and sound that comes
// with its picture.
#include "PlayerHarness.h"
#include "common/FileBytes.h"
#include "common/FileSizeLimit.h"
#include "common/MediaFileFacts.h"
#include "common/SmallDisk.h"
#include "platform/AtomicFile.h"
#include "common/WaitFor.h"
#include "sdk/media/AudioOutput.h"
#include "sdk/media/AviHeader.h"
#include "SnapshotWriteGate.h"
#include "sdk/qmavplayer/PlayerPort.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace {

void PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file and folder below a folder, by relative name.
QStringList EverythingBelow(const QString& folder) {
    QStringList names;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();)
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

bool HasAudioStream(const QString& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(input, nullptr);
    const bool audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    avformat_close_input(&input);
    return audio;
}

// What a snapshot's completion said, and what was on disk when it said it.
struct ShotOutcome {
    std::atomic<int> calls{0};
    std::atomic<bool> written{false};
    std::atomic<int> error{0};
    std::atomic<int> widthWhenTold{0};
    QM_SnapshotDone callback(const QString& path) {
        return [this, path](bool ok, int cause) {
            written = ok;
            error = cause;
            widthWhenTold = ReadMediaFile(path).width;
            ++calls;
        };
    }
};

TEST_F(PlayerTest, SnapshotIsWrittenOnThePlayersThreadAndReportedOnceOnDisk) {
    TempDir dir;
    const int port = openAndPlay(Fixtures().recording);
    // Before the first picture is shown a snapshot is refused; the decoder may already have shown
    // it on a busy machine, and then it is taken and written like any other.
    const QString early = dir.file("early.jpg");
    ShotOutcome earlyOutcome;
    const bool earlyTaken = QM_Snapshot(port, early.toUtf8().constData(), 0, earlyOutcome.callback(early)) == 0;
    if (earlyTaken) EXPECT_TRUE(WaitFor([&] { return earlyOutcome.calls == 1 && earlyOutcome.written; }));
    ASSERT_TRUE(shows(0));
    EXPECT_EQ(QFileInfo::exists(early), earlyTaken);
    surface.resize(160, 120);  // the snapshot keeps the picture's own size, not the window's
    QM_SetPlayTime(port, 4);
    ASSERT_TRUE(shows(100));
    for (const char* name : {"shot.jpg", "shot.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        SnapshotWriteGate gate;
        ShotOutcome outcome;
        ASSERT_EQ(QM_Snapshot(port, path.toUtf8().constData(), 0, outcome.callback(path)), 0);
        // The call has answered while the write waits at the gate, on another thread.
        ASSERT_TRUE(WaitFor([&] { return gate.arrived() == 1; }));
        EXPECT_NE(gate.writer(), std::this_thread::get_id());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(outcome.calls, 0) << "told before it was written";
        gate.release();
        ASSERT_TRUE(WaitFor([&] { return outcome.calls == 1; }));
        EXPECT_FALSE(gate.gaveUp()) << "the caller waited for the write";
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.widthWhenTold, 320) << "whole on disk when told";
        EXPECT_EQ(fixtures::ReadNumber(QImage(path)), 100);
    }
    ASSERT_TRUE(WaitFor([&] { return messages.count(QM_MSG_SHOT_FINISHED) == (earlyTaken ? 3 : 2); }));
    EXPECT_EQ(messages.all().back().text, dir.file("shot.bmp").toStdString());

    // A picture taken just before the port closes is still written, and its caller told.
    const QString last = dir.file("last.jpg");
    ShotOutcome lastOutcome;
    ASSERT_EQ(QM_Snapshot(port, last.toUtf8().constData(), 0, lastOutcome.callback(last)), 0);
    QM_Stop(port);
    QM_CloseRecFile(port);
    EXPECT_EQ(lastOutcome.calls, 1);
    EXPECT_TRUE(lastOutcome.written);
    EXPECT_EQ(lastOutcome.widthWhenTold, 320);
    EXPECT_NE(QM_Snapshot(port, last.toUtf8().constData(), 0, lastOutcome.callback(last)), 0);
}

TEST_F(PlayerTest, SnapshotThatCannotBeWrittenIsReportedAndLeavesTheFolderAsItWas) {
    const int port = openAndPlay(Fixtures().recording);
    ASSERT_TRUE(shows(0));
    struct Case {
        const char* what;
        const char* name;
        std::function<void(TempDir&)> prepare;
        bool sizeLimited;
        FileFault fault;
    };
    std::unique_ptr<SmallDisk> disk;
    const Case cases[] = {
        {"folder missing", "missing/shot.jpg", [](TempDir&) {}, false, FileFault::FolderMissing},
        {"a file where the folder should be", "blocker/shot.jpg",
         [](TempDir& dir) { PutFile(dir.file("blocker"), "x"); }, false, FileFault::FolderMissing},
        {"a folder of that name", "taken.jpg", [](TempDir& dir) { QDir().mkpath(dir.file("taken.jpg")); }, false,
         FileFault::Other},
        {"an operator's picture of that name", "older.bmp",
         [](TempDir& dir) { PutFile(dir.file("older.bmp"), "older picture"); }, false, FileFault::Other},
        {"the file size limit", "limited.bmp", [](TempDir&) {}, true, FileFault::Other},
        {"the disk full", "shot.bmp",
         [&](TempDir& dir) {
             disk = std::make_unique<SmallDisk>(dir.path(), "64k");
             if (!disk->fill()) std::printf("[ SKIPPED  ] the disk full: mounting a small file system needs root\n");
         },
         false, FileFault::DiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.prepare(dir);
        if (c.fault == FileFault::DiskFull && !disk->mounted()) continue;
        const QStringList before = EverythingBelow(dir.path());
        const QString path = dir.file(c.name);
        ShotOutcome outcome;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimited) limit.emplace(4096);
            ASSERT_EQ(QM_Snapshot(port, path.toUtf8().constData(), 0, outcome.callback(path)), 0);
            ASSERT_TRUE(WaitFor([&] { return outcome.calls == 1; }));
        }
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(FileFaultOf(outcome.error), c.fault) << SystemErrorText(outcome.error).toStdString();
        EXPECT_EQ(EverythingBelow(dir.path()), before) << "no part of a picture is left";
        if (QFileInfo::exists(dir.file("older.bmp"))) EXPECT_EQ(ReadAll(dir.file("older.bmp")), QByteArray("older picture"));
        disk.reset();
    }
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(messages.count(QM_MSG_SHOT_FINISHED), 0);
}

TEST_F(PlayerTest, ClipRunsFromTheKeyframeBeforeTheShownPicture) {
    TempDir dir;
    const QString clip = dir.file("Local/2026_12_14/clip.avi");
    const int port = openAndPlay(Fixtures().recording);
    ASSERT_TRUE(shows(0));
    QM_SetPlayTime(port, 2);
    ASSERT_TRUE(shows(50));
    advanceMs(200);  // frame 55: the clip starts at the keyframe of frame 50
    ASSERT_TRUE(shows(55));
    ASSERT_EQ(QM_StartRecord(port, clip.toUtf8().constData(), 0), 0);
    advanceMs(5000, 200);
    ASSERT_TRUE(shows(180, 1));
    ASSERT_EQ(QM_StopRecord(port), 0);

    const MediaFileFacts facts = ReadMediaFile(clip);
    ASSERT_TRUE(facts.opened);
    EXPECT_NEAR(facts.seconds, 5.2, 1.0);
    EXPECT_TRUE(HasAudioStream(clip));
    media::AviVideoHeader header;
    ASSERT_TRUE(media::ReadAviVideoHeaderFromFile(clip.toStdString(), header));
    EXPECT_NEAR(media::AviSeconds(header), facts.seconds, 1.0);

    // The clip plays in the player itself, from the keyframe's picture on.
    const int again = openAndPlay(clip);
    ASSERT_NE(again, 0);
    EXPECT_TRUE(shows(50, 1));
}

// A clip the disk fills under, or whose folder is taken away, does not end as a whole clip: the
// stop says so, with the cause and the seconds kept of those played, and the file holds what it says.
TEST_F(PlayerTest, AClipCutShortSaysWhyAndWhatItKept) {
    for (const bool diskFills : {true, false}) {
        SCOPED_TRACE(diskFills ? "the disk fills" : "the folder is taken away");
        TempDir dir;
        SmallDisk disk(dir.path(), "4m");
        if (diskFills && !disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
        const QString clip = dir.file("Local/2026_12_14/clip.avi");
        const int port = openAndPlay(Fixtures().recording);
        ASSERT_TRUE(shows(0));
        ASSERT_EQ(QM_StartRecord(port, clip.toUtf8().constData(), 0), 0);
        advanceMs(2000, 200);
        ASSERT_TRUE(shows(50, 1));
        if (diskFills)
            ASSERT_TRUE(disk.fill());
        else
            ASSERT_TRUE(QDir(dir.file("Local")).removeRecursively());
        advanceMs(3000, 200);
        ASSERT_TRUE(shows(125, 1));
        QM_ClipEnd end;
        EXPECT_EQ(QM_StopRecord(port, &end), -1);
        EXPECT_EQ(end.error, diskFills ? ENOSPC : ENOENT);
        EXPECT_NEAR(end.askedSeconds, 5.0, 0.6);
        if (diskFills) {
            const MediaFileFacts facts = ReadMediaFile(clip);
            ASSERT_TRUE(facts.opened);
            EXPECT_NEAR(end.keptSeconds, facts.seconds, 0.05);
            EXPECT_GT(end.keptSeconds, 0.9);
            EXPECT_LT(end.keptSeconds, end.askedSeconds - 1.0);
        } else {
            EXPECT_EQ(end.keptSeconds, 0);
        }
        QM_Stop(port);
        QM_CloseRecFile(port);
    }
}

// Records every block of sound with the player clock at hand-over.
class ClockedOutput : public media::AudioOutput {
public:
    struct Block {
        std::int64_t clockUs;
        long long firstSample;
        std::vector<std::int16_t> samples;
    };
    ClockedOutput(std::shared_ptr<qmav::PlayerClock> clock, std::shared_ptr<std::vector<Block>> blocks,
                  std::shared_ptr<std::mutex> lock)
        : m_clock(std::move(clock)), m_blocks(std::move(blocks)), m_lock(std::move(lock)) {}
    bool start() override { return true; }
    void write(const std::int16_t* samples, int frames) override {
        std::lock_guard<std::mutex> guard(*m_lock);
        m_blocks->push_back({m_clock->nowUs(), m_written, std::vector<std::int16_t>(samples, samples + frames * kChannels)});
        m_written += frames;
    }

private:
    std::shared_ptr<qmav::PlayerClock> m_clock;
    std::shared_ptr<std::vector<Block>> m_blocks;
    std::shared_ptr<std::mutex> m_lock;
    long long m_written = 0;
};

TEST_F(PlayerTest, SoundComesWithItsPicture) {
    auto blocks = std::make_shared<std::vector<ClockedOutput::Block>>();
    auto lock = std::make_shared<std::mutex>();
    auto previous = qmav::SetPlayerAudioFactory([&] { return std::make_unique<ClockedOutput>(clock, blocks, lock); });
    const int port = openAndPlay(Fixtures().recording);
    ASSERT_EQ(QM_OpenSound(port), 0);
    ASSERT_TRUE(shows(0));
    const std::int64_t startUs = clock->nowUs();
    for (int picture = 1; picture <= 87; ++picture) {  // each picture in turn, however busy the machine
        clock->advanceMs(40);
        ASSERT_TRUE(WaitFor([&] { return shownNumber() >= picture; })) << picture;
    }
    QM_CloseSound(port);
    qmav::SetPlayerAudioFactory(previous);

    // Each second's tone burst must leave when that second's picture is shown.
    std::lock_guard<std::mutex> guard(*lock);
    int bursts = 0;
    long long lastLoud = -1'000'000;
    for (const ClockedOutput::Block& block : *blocks) {
        for (std::size_t i = 0; i < block.samples.size(); i += media::AudioOutput::kChannels) {
            if (std::abs(block.samples[i]) < 3000) continue;
            const long long sample = block.firstSample + long(i / media::AudioOutput::kChannels);
            if (sample - lastLoud > media::AudioOutput::kSampleRate / 2) {  // quiet for half a second: a new burst
                const double pictureUs = double(startUs) + bursts * 1e6;  // picture 25 * n is due then
                EXPECT_NEAR(double(block.clockUs), pictureUs, 100000) << "burst " << bursts;
                EXPECT_NEAR(double(sample) / media::AudioOutput::kSampleRate, bursts, 0.1) << "burst " << bursts;
                ++bursts;
            }
            lastLoud = sample;
        }
    }
    EXPECT_GE(bursts, 3);
}

void CloseFromCallback(int port, int message, std::intptr_t, void* user) {
    if (message != QM_MSG_FILE_END) return;
    QM_Stop(port);
    QM_CloseRecFile(port);
    *static_cast<std::atomic<int>*>(user) += 1;
}

TEST_F(PlayerTest, CallbacksEndCleanly) {
    // Unregistered before the end: nothing comes, although the end is reached.
    const int quiet = openAndPlay(Fixtures().recording);
    QM_SetSpeed(quiet, 4);
    ASSERT_EQ(QM_SetMSGCallBack(quiet, nullptr, &messages), 0);
    QM_SetPlayTime(quiet, 60);
    ASSERT_TRUE(shows(249));
    advanceMs(200);
    EXPECT_EQ(messages.count(QM_MSG_FILE_END), 0);
    QM_Stop(quiet);

    // Stopping and closing from inside the callback neither blocks nor crashes.
    std::atomic<int> closed{0};
    int port = 0;
    ASSERT_EQ(QM_OpenRecFile(Fixtures().recording.toUtf8().constData(), &port), 0);
    QM_SetMSGCallBack(port, &CloseFromCallback, &closed);
    QM_Play(port, &surface);
    QM_SetPlayTime(port, 60);
    ASSERT_TRUE(WaitFor([&] { return closed == 1; }));
    EXPECT_EQ(QM_Pause(port, 1), -1);  // gone
}

}  // namespace
