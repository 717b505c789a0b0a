#pragma once
// Holds the player's snapshot writes at the door until the test lets them through, and notes the
// thread each one runs on. A write that waits in vain gives up after a while, so a player that
// writes on its caller's thread fails the test instead of hanging it.
#include "sdk/qmavplayer/PlayerPort.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SnapshotWriteGate {
public:
    SnapshotWriteGate() : m_state(std::make_shared<State>()) {
        qmav::SetSnapshotWriteHook([state = m_state](const std::string&) {
            std::unique_lock<std::mutex> lock(state->lock);
            state->writer = std::this_thread::get_id();
            ++state->arrived;
            if (!state->open.wait_for(lock, std::chrono::seconds(5), [&] { return state->released; }))
                state->gaveUp = true;
        });
    }
    ~SnapshotWriteGate() {
        release();
        qmav::SetSnapshotWriteHook(nullptr);
    }
    SnapshotWriteGate(const SnapshotWriteGate&) = delete;
    SnapshotWriteGate& operator=(const SnapshotWriteGate&) = delete;

    void release() {
        {
            std::lock_guard<std::mutex> guard(m_state->lock);
            m_state->released = true;
        }
        m_state->open.notify_all();
    }
    // Writes that reached the gate so far.
    int arrived() const {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->arrived;
    }
    std::thread::id writer() const {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->writer;
    }
    // True when a write stopped waiting: whoever called the player was stuck behind it.
    bool gaveUp() const {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->gaveUp;
    }

private:
    struct State {
        mutable std::mutex lock;
        std::condition_variable open;
        bool released = false;
        bool gaveUp = false;
        int arrived = 0;
        std::thread::id writer;
    };
    std::shared_ptr<State> m_state;
};
