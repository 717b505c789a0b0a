// Record files played the way the player windows drive them: speed steps, exact
// seeks, single steps and the end message, all against a clock the test moves
// and the picture number read off the window.
#include "PlayerHarness.h"
#include "common/WaitFor.h"
#include "sdk/media/AviHeader.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

TEST(PlayerFormats, TotalTimeComesFromEveryKindOfFile) {
    TempDir dir;
    struct Case {
        const char* name;
        fixtures::Recording recording;
        int seconds;
    };
    // The number of pictures keeps the fixture's default, which is why every case expects the same
    // ten seconds.
    auto with = [](fixtures::Video video, fixtures::Sound sound, int width, int height, bool download = false) {
        fixtures::Recording recording;
        recording.video = video;
        recording.sound = sound;
        recording.width = width;
        recording.height = height;
        recording.downloadHeader = download;
        return recording;
    };
    using fixtures::Sound;
    using fixtures::Video;
    // H263 gets 352 x 288 because baseline H.263 knows only a few fixed picture sizes, and 320 x
    // 240 is not one of them.
    const Case cases[] = {
        {"recorder, A-law", with(Video::H264, Sound::ALaw, 320, 240), 10},
        {"recorder, mu-law", with(Video::H264, Sound::MuLaw, 320, 240), 10},
        {"recorder, AAC", with(Video::H264, Sound::Aac, 320, 240), 10},
        {"download converter, H264", with(Video::H264, Sound::None, 320, 240, true), 10},
        {"download converter, XVID", with(Video::Mpeg4, Sound::None, 320, 240, true), 10},
        {"download converter, H263", with(Video::H263, Sound::None, 352, 288, true), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString(c.name).replace(' ', '_').replace(',', '_') + ".avi");
        ASSERT_TRUE(fixtures::WriteAvi(path, c.recording));
        int port = 0;
        ASSERT_EQ(QM_OpenRecFile(path.toUtf8().constData(), &port), 0);
        int seconds = -1;
        EXPECT_EQ(QM_GetFileTotalTime(port, &seconds), 0);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(QM_CloseRecFile(port), 0);
    }

    // A raw stream has no container header to state a length: 250 pictures at 25 a second must
    // come out as ten seconds.
    const QString raw = dir.file("1_2_3_4.h264");
    ASSERT_TRUE(fixtures::WriteRawH264(raw, 250));
    int port = 0;
    ASSERT_EQ(QM_OpenRecFile(raw.toUtf8().constData(), &port), 0);
    int seconds = -1;
    EXPECT_EQ(QM_GetFileTotalTime(port, &seconds), 0);
    EXPECT_EQ(seconds, 10);
    QM_CloseRecFile(port);

    // A recording cut short tells the length its header had reached, as the record list reads it.
    ASSERT_EQ(QM_OpenRecFile(Fixtures().crashed.toUtf8().constData(), &port), 0);
    EXPECT_EQ(QM_GetFileTotalTime(port, &seconds), 0);
    media::AviVideoHeader header;
    ASSERT_TRUE(media::ReadAviVideoHeaderFromFile(Fixtures().crashed.toStdString(), header));
    EXPECT_EQ(seconds, media::AviSeconds(header));
    // The fixed number stands beside the comparison so that an error shared by the player and the
    // header reader cannot pass.
    EXPECT_EQ(seconds, 6);
    QM_CloseRecFile(port);
}

// Today's recording: the recorder has not written its index yet, only the header it keeps
// up to date. Ten minutes, so a length guessed from the first seconds read cannot pass.
struct GrowingRecording {
    QString whole;    // finished, with its index
    QString today;    // copied away just before the end, as the recorder leaves it open
    QString started;  // copied away after its first minute
};

// Built once, on first use, and shared by the tests. The static folder keeps the files for the
// whole run; a test that changes one must work on its own copy.
const GrowingRecording& TenMinutes() {
    static const GrowingRecording files = [] {
        static TempDir dir;
        GrowingRecording made{dir.file("whole.avi"), dir.file("today.avi"), dir.file("started.avi")};
        fixtures::Recording spec = fixtures::LongRecording(600);
        spec.crashCopy = made.today;
        spec.crashAt = spec.pictures - 1;
        fixtures::WriteAvi(made.whole, spec);
        // A recording spec names one crash copy, so the early state needs a second run; the
        // finished file of that run is not used.
        spec.crashCopy = made.started;
        spec.crashAt = 60 * fixtures::kFps;
        fixtures::WriteAvi(dir.file("again.avi"), spec);
        return made;
    }();
    return files;
}

// Turns a failed call into -1, which fails the callers' lower bounds.
int TotalOf(int port) {
    int seconds = -1;
    return QM_GetFileTotalTime(port, &seconds) == 0 ? seconds : -1;
}

// Puts the longer file's bytes over the shorter one in place, as the recorder's writes
// reach a file a player holds open.
bool GrowInPlace(const QString& path, const QString& longer) {
    QFile source(longer);
    QFile target(path);
    // ReadWrite keeps the old content, where WriteOnly would empty the file under the player that
    // has it open.
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::ReadWrite)) return false;
    // Writing starts at offset 0 and does not shorten the file, so the source must be the longer
    // one. A short write gives false.
    return target.write(source.readAll()) == source.size();
}

TEST_F(PlayerTest, TodaysRecordingHasItsWholeLengthAndSeeksToItsNinthMinute) {
    const GrowingRecording& files = TenMinutes();
    ASSERT_TRUE(QFile::exists(files.today));
    ASSERT_LT(QFileInfo(files.today).size(), QFileInfo(files.whole).size());  // no index yet
    const int port = openAndPlay(files.today);
    ASSERT_NE(port, 0);
    // The header may lag the last pictures a little, so up to two seconds may be missing.
    EXPECT_GE(TotalOf(port), 598);
    EXPECT_LE(TotalOf(port), 600);
    ASSERT_TRUE(shows(0));
    ASSERT_EQ(QM_SetPlayTime(port, 545), 0);
    // In this long recording the number on the picture equals the second, unlike the short one
    // with its 25 numbers a second.
    EXPECT_TRUE(shows(545));
    int seconds = -1;
    QM_GetPlayTime(port, &seconds);
    EXPECT_EQ(seconds, 545);
}

TEST_F(PlayerTest, AFileStillGrowingTellsItsNewLengthAndPlaysIntoIt) {
    const GrowingRecording& files = TenMinutes();
    TempDir dir;
    const QString path = dir.file("growing.avi");
    // The shared file stays as it is; only this copy grows.
    ASSERT_TRUE(QFile::copy(files.started, path));
    const int port = openAndPlay(path);
    ASSERT_NE(port, 0);
    const int atOpen = TotalOf(port);
    EXPECT_GE(atOpen, 58);
    EXPECT_LE(atOpen, 60);
    ASSERT_TRUE(GrowInPlace(path, files.today));
    // Asked again on the same open port: the new length must show without reopening.
    EXPECT_GE(TotalOf(port), 598);
    // Second 300 lies well beyond the minute that existed when the file was opened.
    ASSERT_EQ(QM_SetPlayTime(port, 300), 0);
    EXPECT_TRUE(shows(300));
}

TEST_F(PlayerTest, SpeedStepsPlayAtPowersOfTwo) {
    // The rate is 25 pictures a second times two to the power of the step: step 2 gives 100, step
    // -2 gives 6.25 and so picture 6.
    const struct {
        int step;
        int expected;  // picture shown after one second of the clock
    } cases[] = {{2, 100}, {-2, 6}, {0, 25}, {1, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const int port = openAndPlay(Fixtures().recording);
        ASSERT_NE(port, 0);
        ASSERT_EQ(QM_SetSpeed(port, c.step), 0);
        int step = 99;
        ASSERT_EQ(QM_GetSpeed(port, &step), 0);
        EXPECT_EQ(step, c.step);
        // The first picture must be up before the clock moves, or the second measured would not
        // start at picture 0.
        ASSERT_TRUE(shows(0));
        advanceMs(1000);
        EXPECT_TRUE(shows(c.expected, 1));
        // Every round plays into the same window, so this port must stop before the next one
        // starts.
        QM_Stop(port);
    }
    // Step 5 is out of range and must be refused, although the port is still open.
    EXPECT_NE(QM_SetSpeed(ports.back(), 5), 0);
}

TEST_F(PlayerTest, SeekShowsThePictureDueWhetherPausedOrPlaying) {
    const int port = openAndPlay(Fixtures().recording);
    ASSERT_TRUE(shows(0));
    QM_Pause(port, 1);
    ASSERT_EQ(QM_SetPlayTime(port, 7), 0);
    // Second 7 at 25 pictures a second is picture 175, shown even though playback is paused.
    EXPECT_TRUE(shows(175));
    int seconds = -1;
    QM_GetPlayTime(port, &seconds);
    EXPECT_EQ(seconds, 7);
    advanceMs(500);
    EXPECT_TRUE(shows(175));  // paused: the clock moves, the picture does not
    surface.resize(160, 120);
    ASSERT_EQ(QM_Refresh(port), 0);  // the window's paint asks again at its new size
    ASSERT_TRUE(WaitFor([&] { return surface.currentFrame().size() == QSize(160, 120); }));
    EXPECT_TRUE(shows(175));

    QM_Pause(port, 0);
    ASSERT_EQ(QM_SetPlayTime(port, 3), 0);
    EXPECT_TRUE(shows(75));
    advanceMs(400);
    // 400 ms are ten pictures, 75 + 10 = 85. The play time is then 3.4 seconds and is told in
    // whole seconds as 3.
    EXPECT_TRUE(shows(85));
    QM_GetPlayTime(port, &seconds);
    EXPECT_EQ(seconds, 3);
}

// The pause may arrive before anything is decoded; the window must still get picture 0 and then
// hold it.
TEST_F(PlayerTest, PausedBeforeTheFirstPictureStillShowsIt) {
    const int port = openAndPlay(Fixtures().recording);
    QM_Pause(port, 1);
    EXPECT_TRUE(shows(0));
    advanceMs(400);
    EXPECT_TRUE(shows(0));
}

TEST_F(PlayerTest, SingleStepsHoldUntilResumed) {
    const int port = openAndPlay(Fixtures().recording);
    ASSERT_TRUE(shows(0));
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(QM_OneByOne(port), 0);
        EXPECT_TRUE(shows(n));
    }
    advanceMs(400);
    EXPECT_TRUE(shows(3));
    QM_Pause(port, 0);
    advanceMs(400);
    // Playback goes on from the held picture, 3 + 10 = 13: the 400 ms that passed while it was
    // held are not caught up.
    EXPECT_TRUE(shows(13));
}

TEST_F(PlayerTest, EndMessageComesOnceAfterTheLastPicture) {
    const int fast = openAndPlay(Fixtures().recording);
    QM_SetSpeed(fast, 4);
    ASSERT_TRUE(shows(0));
    // At sixteen times the speed one second of the clock covers 16 seconds, more than the ten
    // recorded; the pictures run from 0 to 249.
    advanceMs(1000, 200);
    ASSERT_TRUE(WaitFor([&] { return messages.count(QM_MSG_FILE_END) >= 1; }));
    EXPECT_TRUE(shows(249));
    advanceMs(1000, 200);
    // The condition is never true, so this only spends real time in which a wrong second message
    // could still arrive.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(messages.count(QM_MSG_FILE_END), 1);
    QM_Stop(fast);

    // A log of its own, because the shared one already holds the end message of the first
    // playback.
    MessageLog pastEnd;
    const int port = openAndPlay(Fixtures().recording);
    QM_SetMSGCallBack(port, &MessageLog::Callback, &pastEnd);
    ASSERT_TRUE(shows(0));
    // A seek past the ten seconds lands on the last picture and ends the file like normal
    // playback.
    ASSERT_EQ(QM_SetPlayTime(port, 60), 0);
    EXPECT_TRUE(shows(249));
    ASSERT_TRUE(WaitFor([&] { return pastEnd.count(QM_MSG_FILE_END) == 1; }));
    advanceMs(500);
    EXPECT_EQ(pastEnd.count(QM_MSG_FILE_END), 1);
    EXPECT_EQ(pastEnd.all().front().port, port);
}

TEST_F(PlayerTest, UnknownAndClosedPortsDoNothing) {
    int port = 0;
    ASSERT_EQ(QM_OpenRecFile(Fixtures().recording.toUtf8().constData(), &port), 0);
    ASSERT_EQ(QM_CloseRecFile(port), 0);
    int again = 0;
    ASSERT_EQ(QM_OpenRecFile(Fixtures().recording.toUtf8().constData(), &again), 0);
    EXPECT_NE(again, port);  // never reused
    QM_CloseRecFile(again);
    int seconds = 0;
    // Covers 0, two ports already closed and a number that was not handed out; closing a port a
    // second time must fail as well.
    for (int closed : {0, port, again, 12345}) {
        EXPECT_EQ(QM_Play(closed, &surface), -1);
        EXPECT_EQ(QM_Pause(closed, 1), -1);
        EXPECT_EQ(QM_GetPlayTime(closed, &seconds), -1);
        EXPECT_EQ(QM_CloseRecFile(closed), -1);
    }
}

}  // namespace
