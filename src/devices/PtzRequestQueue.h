#pragma once
// PTZ requests leave the UI thread here: one ordered lane per device, each with its own worker,
// so a device that does not answer holds up only its own requests, and a stop never overtakes
// the start it follows. Jobs carry everything they send by value (never a device pointer).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class PtzRequestQueue {
public:
    // A device that stopped answering can collect presses faster than it times them out; beyond
    // this many waiting requests the oldest waiting one is dropped (each press is followed by its
    // own release, so the head still ends stopped).
    static constexpr int kMaxWaiting = 256;

    static PtzRequestQueue& Instance();
    ~PtzRequestQueue();

    // Runs the job on the lane of `deviceKey` after every job posted there before.
    void Post(uint32_t deviceKey, std::function<void()> job);
    // True once every lane has run everything posted so far; false after the time-out.
    bool WaitIdle(int timeoutMs);
    // Drops what waits, ends the request each worker is sending (its socket is shut down, as if
    // the device had closed) and joins the workers: a device that does not answer holds up no
    // shut-down. A later Post starts a new lane.
    void Shutdown();

private:
    struct Lane;
    std::mutex m_mutex;
    std::map<uint32_t, std::unique_ptr<Lane>> m_lanes;
};
