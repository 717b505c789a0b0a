/*
 * Prepares the shared recordings, collects the messages a port sends and drives the player by a
 * manual clock. SetUp installs that clock before the player is initialised, and TearDown puts the
 * previous one back after closing the ports. A test opens a file with openAndPlay, moves time with
 * advanceMs and checks the window with shows.
 */
#include "PlayerHarness.h"

#include "common/WaitFor.h"

#include <QtCore/QThread>

FixtureFiles::FixtureFiles() {
    recording = dir.file("192.168.1.20_CH01_10_00_00.avi");
    crashed = dir.file("crashed.avi");
    fixtures::Recording spec;
    spec.crashCopy = crashed;
    // Picture 160 is due at 6.4 s, so the copy ends well short of the full 10 s.
    spec.crashAt = 160;
    if (!fixtures::WriteAvi(recording, spec)) ADD_FAILURE() << "fixture recording not written";
}

const FixtureFiles& Fixtures() {
    static FixtureFiles files;
    return files;
}

void MessageLog::Callback(int port, int message, std::intptr_t parameter, void* user) {
    auto* log = static_cast<MessageLog*>(user);
    std::lock_guard<std::mutex> guard(log->m_lock);
    // The text is copied into the log here, so the pointer need not outlast the call; null is
    // stored as an empty string.
    const char* text = reinterpret_cast<const char*>(parameter);
    log->m_messages.push_back({port, message, text ? text : ""});
}

std::vector<ReceivedMessage> MessageLog::all() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

int MessageLog::count(int code) const {
    std::lock_guard<std::mutex> guard(m_lock);
    int n = 0;
    for (const ReceivedMessage& message : m_messages) n += message.code == code;
    return n;
}

void PlayerTest::SetUp() {
    clock = std::make_shared<qmav::ManualPlayerClock>();
    previousClock = qmav::SetPlayerClock(clock);
    surface.resize(320, 240);
    surface.show();
    QM_Initial();
}

void PlayerTest::TearDown() {
    for (int port : ports) {
        // The callback goes first, so that stopping and closing send nothing more to the log.
        QM_SetMSGCallBack(port, nullptr, nullptr);
        QM_Stop(port);
        QM_CloseRecFile(port);
    }
    qmav::SetPlayerClock(previousClock);
}

int PlayerTest::openAndPlay(const QString& path) {
    int port = 0;
    if (QM_OpenRecFile(path.toUtf8().constData(), &port) != 0) return 0;
    ports.push_back(port);
    QM_SetMSGCallBack(port, &MessageLog::Callback, &messages);
    QM_Play(port, &surface);
    return port;
}

::testing::AssertionResult PlayerTest::shows(int expected, int tolerance) {
    auto near = [&] { return std::abs(shownNumber() - expected) <= tolerance; };
    if (!WaitFor(near, 10000)) return ::testing::AssertionFailure() << "shows " << shownNumber() << ", not " << expected;
    WaitFor([] { return false; }, 60);  // a picture that is not due must not come
    if (!near()) return ::testing::AssertionFailure() << "went on to " << shownNumber() << " from " << expected;
    return ::testing::AssertionSuccess();
}

void PlayerTest::advanceMs(int ms, int stepMs) {
    for (int done = 0; done < ms; done += stepMs) {
        // The last step is cut to fit: 100 ms in steps of 40 moves the clock by 40, 40 and 20.
        clock->advanceMs(std::min(stepMs, ms - done));
        WaitFor([] { return false; }, 2);
    }
}
