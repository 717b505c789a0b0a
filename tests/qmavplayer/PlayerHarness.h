#pragma once
// What the player tests share: the fixture files (made once per run), a player
// clock the test moves, a window to play into and the messages a port sent.
#include "PlayerFixtures.h"
#include "common/TempDir.h"
#include "platform/VideoSurface.h"
#include "sdk/qmavplayer/PlayerClock.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Files every player test reads; written on first use.
struct FixtureFiles {
    QString recording;   // H.264 + A-law, 10 s, keyframe every second
    QString crashed;     // the same, copied away at picture 160 while being written
    FixtureFiles();
    TempDir dir;
};
const FixtureFiles& Fixtures();

struct ReceivedMessage {
    int port;
    int code;
    std::string text;
};

class MessageLog {
public:
    static void Callback(int port, int message, std::intptr_t parameter, void* user);
    std::vector<ReceivedMessage> all() const;
    int count(int code) const;

private:
    mutable std::mutex m_lock;
    std::vector<ReceivedMessage> m_messages;
};

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a file and plays it into the window; 0 on failure.
    int openAndPlay(const QString& path);
    int shownNumber() const { return fixtures::ReadNumber(surface.currentFrame()); }
    // Lets the window take what the player sent until it shows a number within
    // tolerance of the one expected, and still does a little later.
    ::testing::AssertionResult shows(int expected, int tolerance = 0);
    // Moves the player clock in steps of one picture, so every picture is due in turn.
    void advanceMs(int ms, int stepMs = 40);

    std::shared_ptr<qmav::ManualPlayerClock> clock;
    std::shared_ptr<qmav::PlayerClock> previousClock;
    VideoSurface surface;
    MessageLog messages;
    std::vector<int> ports;
};
