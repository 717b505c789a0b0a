// The alarm-sound thread against a recording player and a hand-moved clock: ring time, a new
// file while ringing, silencing, shut-down; and the frame part that makes it the program's
// alarm outputs.
#include "common/WaitFor.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmSoundPlayer.h"
#include "shell/alarms/AlarmSoundThread.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/QtAlarmSoundPlayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class RecordingPlayer : public AlarmSoundPlayer {
public:
    void Play(const std::string& file) override { Add("play " + file); }
    void Stop() override { Add("stop"); }
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    std::string Last() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls.empty() ? std::string() : m_calls.back();
    }

private:
    void Add(std::string call) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(std::move(call));
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

class AlarmSoundTest : public ::testing::Test {
protected:
    void SetUp() override { sound.Start(); }
    // Lets the thread look at the state at least once more after a change of the clock.
    void LetItLook() {
        const uint64_t seen = sound.Passes();
        ASSERT_TRUE(WaitFor([&] { return sound.Passes() >= seen + 2; }));
    }
    std::atomic<int64_t> now{1000};
    RecordingPlayer player;
    // A short check period so the test need not wait a second per look.
    AlarmSoundThread sound{player, [this] { return now.load(); }, 5};
};

}  // namespace

TEST_F(AlarmSoundTest, RingsForItsRingTimeThenFallsSilent) {
    sound.PlayAlarmSound("/s/Alarm1.wav", 5);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == "/s/Alarm1.wav"; }));
    EXPECT_EQ(player.Last(), "play /s/Alarm1.wav");
    now += 4999;
    LetItLook();
    EXPECT_EQ(sound.Playing(), "/s/Alarm1.wav");
    now += 1;
    ASSERT_TRUE(WaitFor([&] { return sound.Playing().empty(); }));
    EXPECT_EQ(player.Last(), "stop");
    const std::vector<std::string> expected = {"stop", "play /s/Alarm1.wav", "stop"};
    EXPECT_EQ(player.Calls(), expected);
}

TEST_F(AlarmSoundTest, ANewFileReplacesTheRingingOneAndASilencedSoundCanRingAgain) {
    sound.PlayAlarmSound("/s/a.wav", 30);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == "/s/a.wav"; }));
    // The same file again only moves the end: it does not start over.
    sound.PlayAlarmSound("/s/a.wav", 30);
    LetItLook();
    sound.PlayAlarmSound("/s/b.wav", 2);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == "/s/b.wav"; }));
    const std::vector<std::string> switched = {"stop", "play /s/a.wav", "stop", "play /s/b.wav"};
    EXPECT_EQ(player.Calls(), switched);
    now += 2000;  // the new end counts, not the old one's 30 s
    ASSERT_TRUE(WaitFor([&] { return sound.Playing().empty(); }));

    sound.PlayAlarmSound("/s/a.wav", 30);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == "/s/a.wav"; }));
    sound.StopAlarmSound();
    ASSERT_TRUE(WaitFor([&] { return sound.Playing().empty(); }));
    EXPECT_EQ(player.Last(), "stop");
    sound.PlayAlarmSound("/s/a.wav", 30);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == "/s/a.wav"; }));
}

TEST_F(AlarmSoundTest, ShutDownSilencesAndLaterRequestsAreOnlyKept) {
    sound.PlayAlarmSound("/s/a.wav", 30);
    ASSERT_TRUE(WaitFor([&] { return sound.Playing() == "/s/a.wav"; }));
    sound.Stop();
    EXPECT_EQ(player.Last(), "stop");
    sound.PlayAlarmSound("/s/b.wav", 30);
    sound.Start();  // a stopped thread stays stopped
    EXPECT_EQ(player.Last(), "stop");
}

TEST(AlarmOutputsPart, IsTheProgramsAlarmOutputsWhileItLives) {
    const AlarmOutputs* part = nullptr;
    {
        AlarmOutputsPart outputs(nullptr, std::make_unique<RecordingPlayer>());
        outputs.Sound().Start();
        part = &outputs;
        EXPECT_EQ(&GetAlarmOutputs(), part);
        GetAlarmOutputs().PlayAlarmSound("/s/off.wav", 7);
        ASSERT_TRUE(WaitFor([&] { return outputs.Sound().Playing() == "/s/off.wav"; }));
        static_cast<MainFrameEvents&>(outputs).StopAlarmSound();  // WM_STOP_ALARM
        ASSERT_TRUE(WaitFor([&] { return outputs.Sound().Playing().empty(); }));
        EXPECT_EQ(outputs.Popups().linkageAutoVedioPopup(0x7777), 0);  // not in any registry
    }
    EXPECT_NE(&GetAlarmOutputs(), part);
    GetAlarmOutputs().PlayAlarmSound("/s/off.wav", 7);  // the do-nothing default again
}

// With or without an audio device the real player loops the shipped sound (from its own copy)
// once the UI thread runs (the sound thread only queues), stops it, and turns down a file that is
// not there, telling it.
TEST(QtAlarmSoundPlayer, LoopsTheShippedSoundUntilStoppedAndRefusesAMissingFile) {
    const std::string shipped = VANTREL_SOURCE_DIR "/data/Sound/Alarm1.wav";
    std::vector<QString> told;
    QtAlarmSoundPlayer player([&](const QString& file, const QString&) { told.push_back(file); });
    std::thread([&] { player.Play(shipped); }).join();
    EXPECT_EQ(player.Effect(), nullptr);  // queued for the UI thread, nothing played yet
    ASSERT_TRUE(WaitFor([&] { return player.Effect() && player.Effect()->status() == QSoundEffect::Ready; }));
    const QString copy = player.Effect()->source().toLocalFile();
    QFile played(copy), original(QString::fromStdString(shipped));
    ASSERT_TRUE(played.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly)) << copy.toStdString();
    EXPECT_EQ(played.readAll(), original.readAll());
    EXPECT_EQ(player.Effect()->loopCount(), int(QSoundEffect::Infinite));
    EXPECT_TRUE(player.Effect()->isPlaying());

    std::thread([&] { player.Stop(); }).join();
    ASSERT_TRUE(WaitFor([&] { return !player.Effect()->isPlaying(); }));

    player.Play(VANTREL_SOURCE_DIR "/data/Sound/missing.wav");
    ASSERT_TRUE(WaitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<QString>{QStringLiteral(VANTREL_SOURCE_DIR "/data/Sound/missing.wav")});
    EXPECT_FALSE(player.Effect()->isPlaying());
    EXPECT_EQ(player.Effect()->source().toLocalFile(), copy);  // the missing file was never handed over
}
