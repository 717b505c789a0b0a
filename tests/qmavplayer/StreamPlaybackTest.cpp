// The NVR stream source's side: units fed one by one, paced by the buffer's
// answers, frame times handed back through the decode callback, resets on seek.
#include "PlayerHarness.h"
#include "common/MediaFileFacts.h"
#include "common/WaitFor.h"
#include "sdk/qmavplayer/StreamSource.h"

#include <random>

namespace {

struct DecodeLog {
    std::mutex lock;
    std::vector<std::uint32_t> times;
    std::vector<std::uint32_t> sizes;
    std::size_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return times.size();
    }
    static void Callback(int, const unsigned char* luma, int lumaSize, int width, int height, int, QM_FRAME_INFO* info,
                         void* user) {
        auto* log = static_cast<DecodeLog*>(user);
        std::lock_guard<std::mutex> guard(log->lock);
        log->times.push_back(info->frameTime);
        log->sizes.push_back(luma && lumaSize >= width * height ? std::uint32_t(width * 10000 + height) : 0);
    }
};

QM_STREAM_PARAM Description() {
    QM_STREAM_PARAM description{};
    description.frameRate = 0;  // read as 25
    description.width = 320;
    description.height = 240;
    description.codec = 1;
    return description;
}

QM_FRAME_DESC Frame(const fixtures::FedUnit& unit) {
    QM_FRAME_DESC frame{};
    frame.width = 320;
    frame.height = 240;
    frame.keyFrame = unit.key ? 1 : 0;
    frame.frameTime = unit.frameTimeMs;
    return frame;
}

class StreamTest : public PlayerTest {
protected:
    int openStream() {
        const QM_STREAM_PARAM description = Description();
        int port = 0;
        if (QM_OpenStream(&description, &port) != 0) return 0;
        ports.push_back(port);
        QM_SetDecodeCallBack(port, &DecodeLog::Callback, &decoded);
        return port;
    }
    // Feeds as the stream source does: retries while the buffer is full, the clock moving meanwhile.
    void feed(int port, const std::vector<fixtures::FedUnit>& units) {
        for (const fixtures::FedUnit& unit : units) {
            const QM_FRAME_DESC frame = Frame(unit);
            int result;
            while ((result = QM_InputData(port, unit.bytes.data(), int(unit.bytes.size()), &frame)) == QM_ERR_BUFFER_FULL ||
                   result == QM_ERR_TOO_MANY_PICTURES)
                advanceMs(40);
            ASSERT_EQ(result, 0);
        }
    }
    DecodeLog decoded;
};

TEST_F(StreamTest, EveryPictureIsShownAndHandsBackItsFrameTime) {
    const std::vector<fixtures::FedUnit> units = fixtures::DemuxUnits(Fixtures().recording);
    ASSERT_GT(units.size(), 250u);
    const int port = openStream();
    ASSERT_NE(port, 0);
    ASSERT_EQ(QM_Play(port, &surface), 0);
    feed(port, units);
    ASSERT_TRUE(WaitFor([&] {
        clock->advanceMs(40);
        return decoded.count() >= 250;
    }));
    EXPECT_TRUE(shows(249));
    std::lock_guard<std::mutex> guard(decoded.lock);
    ASSERT_EQ(decoded.times.size(), 250u);
    for (std::uint32_t n = 0; n < 250; ++n) {
        ASSERT_EQ(decoded.times[n], n * 40) << "picture " << n;
        ASSERT_EQ(decoded.sizes[n], 320u * 10000 + 240u);
    }
}

TEST_F(StreamTest, FullBufferAsksForRetryAndResetDropsOldPictures) {
    const std::vector<fixtures::FedUnit> units = fixtures::DemuxUnits(Fixtures().recording);
    const int port = openStream();  // not playing: nothing is taken out
    int result = 0;
    std::size_t fed = 0;
    for (; fed < units.size() && result == 0; ++fed) {
        const QM_FRAME_DESC frame = Frame(units[fed]);
        result = QM_InputData(port, units[fed].bytes.data(), int(units[fed].bytes.size()), &frame);
    }
    EXPECT_EQ(result, QM_ERR_TOO_MANY_PICTURES);
    int capacity = 0, used = 0, waiting = 0, held = 0;
    ASSERT_EQ(QM_GetVideoBufferInfo(port, &capacity, &used, &waiting), 0);
    EXPECT_GT(capacity, 4 << 20);  // a whole frame buffer of the source fits
    EXPECT_GT(used, 0);
    ASSERT_EQ(QM_GetVideoFrame(port, &held), 0);
    EXPECT_EQ(held, waiting);
    EXPECT_GE(held, 100);  // the source slows down above 100

    ASSERT_EQ(QM_ResetVideoBuffer(port), 0);
    QM_GetVideoBufferInfo(port, &capacity, &used, &waiting);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(waiting, 0);

    // Bytes count as well as pictures; a unit larger than the whole buffer is refused outright.
    for (std::size_t i = 0; i < units.size() && units[i].key; ++i) {
        const QM_FRAME_DESC frame = Frame(units[i]);
        ASSERT_EQ(QM_InputData(port, units[i].bytes.data(), int(units[i].bytes.size()), &frame), 0);
    }
    std::vector<unsigned char> big(std::size_t(capacity / 3), 0x41);
    big[0] = 0x01;  // a slice of a picture, after the keyframe above
    std::vector<int> answers;
    for (int i = 0; i < 3; ++i) answers.push_back(QM_InputData(port, big.data(), int(big.size()), nullptr));
    EXPECT_EQ(answers.back(), QM_ERR_BUFFER_FULL);
    std::vector<unsigned char> huge(std::size_t(capacity) + 1, 0x41);
    EXPECT_EQ(QM_InputData(port, huge.data(), int(huge.size()), nullptr), QM_ERR_REFUSED);
    EXPECT_EQ(QM_InputData(port, nullptr, 100, nullptr), QM_ERR_REFUSED);
    QM_ResetVideoBuffer(port);

    // After a seek the stream goes on from a keyframe of the new position.
    std::vector<fixtures::FedUnit> later;
    for (const fixtures::FedUnit& unit : units)
        if (unit.frameTimeMs >= 4000) later.push_back(unit);
    QM_Play(port, &surface);
    feed(port, later);
    ASSERT_TRUE(WaitFor([&] {
        clock->advanceMs(40);
        return decoded.count() >= 1;
    }));
    std::lock_guard<std::mutex> guard(decoded.lock);
    EXPECT_EQ(decoded.times.front(), 4000u);
}

// A picture already taken when a seek resets the buffer belongs to the position left: the port
// hands its time to no one after the reset (the caller, told the seek is done, would take that
// time for the new position's).
TEST_F(StreamTest, APictureTakenBeforeAResetIsStaleAfterItAndTheNextPositionsAreNot) {
    const std::vector<fixtures::FedUnit> units = fixtures::DemuxUnits(Fixtures().recording);
    qmav::StreamSource source(Description());
    ASSERT_TRUE(source.open());
    const auto feedFrom = [&](std::size_t first) {
        for (std::size_t i = first; i < first + 10 && i < units.size(); ++i) {
            const QM_FRAME_DESC frame = Frame(units[i]);
            ASSERT_EQ(source.input(units[i].bytes.data(), int(units[i].bytes.size()), &frame), 0);
        }
    };
    feedFrom(0);
    qmav::Picture taken;
    ASSERT_EQ(source.next(taken), qmav::PictureSource::Fetch::Picture);
    EXPECT_FALSE(source.isStale(taken));

    source.reset();
    EXPECT_TRUE(source.isStale(taken));
    feedFrom(0);  // the new position starts at a keyframe
    qmav::Picture after;
    ASSERT_EQ(source.next(after), qmav::PictureSource::Fetch::Picture);
    EXPECT_FALSE(source.isStale(after));
    EXPECT_TRUE(source.isStale(taken));
}

TEST_F(StreamTest, ClipOfAStreamStartsAtAKeyframe) {
    TempDir dir;
    const QString clip = dir.file("nvr_clip.avi");
    const std::vector<fixtures::FedUnit> units = fixtures::DemuxUnits(Fixtures().recording);
    const int port = openStream();
    QM_Play(port, &surface);
    std::vector<fixtures::FedUnit> firstHalf(units.begin(), units.begin() + long(units.size() / 2));
    feed(port, firstHalf);
    ASSERT_TRUE(WaitFor([&] {
        clock->advanceMs(40);
        return shownNumber() >= 100;
    }));
    ASSERT_EQ(QM_StartRecord(port, clip.toUtf8().constData(), 0), 0);
    feed(port, std::vector<fixtures::FedUnit>(units.begin() + long(units.size() / 2), units.end()));
    ASSERT_TRUE(WaitFor([&] {
        clock->advanceMs(40);
        return shownNumber() == 249;
    }));
    ASSERT_EQ(QM_StopRecord(port), 0);
    const MediaFileFacts facts = ReadMediaFile(clip);
    EXPECT_GE(facts.videoPackets, 125);
    EXPECT_EQ(facts.width, 320);
    // It plays back from a keyframe: its first picture is whole.
    QM_Stop(port);
    ASSERT_TRUE(WaitFor([&] { return surface.currentFrame().isNull(); }));
    const int again = openAndPlay(clip);
    ASSERT_NE(again, 0);
    ASSERT_TRUE(WaitFor([&] { return !surface.currentFrame().isNull(); }));
    EXPECT_EQ(shownNumber() % 25, 0);
    EXPECT_GE(shownNumber(), 100);
}

TEST_F(StreamTest, GarbageUnitsAreSkipped) {
    const std::vector<fixtures::FedUnit> units = fixtures::DemuxUnits(Fixtures().recording);
    std::vector<fixtures::FedUnit> mixed;
    std::mt19937 random(7);
    for (std::size_t i = 0; i < units.size(); ++i) {
        mixed.push_back(units[i]);
        if (i % 40 == 20) {
            fixtures::FedUnit junk;
            junk.bytes.resize(1 + random() % 3000);
            for (unsigned char& byte : junk.bytes) byte = static_cast<unsigned char>(random());
            junk.frameTimeMs = units[i].frameTimeMs;
            mixed.push_back(junk);
        }
    }
    const int port = openStream();
    QM_Play(port, &surface);
    feed(port, mixed);
    ASSERT_TRUE(WaitFor([&] {
        clock->advanceMs(40);
        return std::abs(shownNumber() - 249) <= 1;
    }));
    EXPECT_GE(decoded.count(), 200u);
}

}  // namespace
