/*
 * Post finds or makes the device's lane under m_mutex, then queues the job under the lane's own
 * mutex. The lane's worker takes one job at a time and runs it with that mutex released. The
 * worker and WaitIdle wait on the same condition variable, hence notify_all.
 */
#include "devices/PtzRequestQueue.h"

#include "platform/SocketWaker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

struct PtzRequestQueue::Lane {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> waiting;
    bool running = false;  // a job is being sent
    bool stop = false;
    SocketWaker waker;  // ends the request under way at shut-down
    // Declared last, because members are initialised in this order and the thread uses the others
    // as soon as it starts.
    std::thread worker;

    Lane() : worker([this] { Run(); }) {}

    void Run() {
        SocketWaker::Scope bound(waker);
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || !waiting.empty(); });
            if (stop) return;
            std::function<void()> job = std::move(waiting.front());
            waiting.pop_front();
            // Keeps WaitIdle from taking an empty queue for idle while the job runs unlocked.
            running = true;
            lock.unlock();
            job();
            lock.lock();
            running = false;
            changed.notify_all();
        }
    }

    bool Idle() const { return waiting.empty() && !running; }
};

PtzRequestQueue& PtzRequestQueue::Instance() {
    static PtzRequestQueue queue;
    return queue;
}

PtzRequestQueue::~PtzRequestQueue() { Shutdown(); }

void PtzRequestQueue::Post(uint32_t deviceKey, std::function<void()> job) {
    Lane* lane = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_lanes[deviceKey];
        if (!slot) slot = std::make_unique<Lane>();
        lane = slot.get();
    }
    std::lock_guard lock(lane->mutex);
    // The job being sent has already left the queue and does not count towards the limit.
    if (int(lane->waiting.size()) >= kMaxWaiting) lane->waiting.pop_front();
    lane->waiting.push_back(std::move(job));
    lane->changed.notify_all();
}

bool PtzRequestQueue::WaitIdle(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Held for the whole wait, so Post and Shutdown block until this returns; the one deadline
    // covers all lanes together.
    std::lock_guard guard(m_mutex);
    for (auto& entry : m_lanes) {
        Lane* lane = entry.second.get();  // a plain pointer: older compilers cannot capture a binding
        std::unique_lock lock(lane->mutex);
        if (!lane->changed.wait_until(lock, deadline, [lane] { return lane->Idle(); })) return false;
    }
    return true;
}

void PtzRequestQueue::Shutdown() {
    std::map<uint32_t, std::unique_ptr<Lane>> lanes;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so that the joins run without m_mutex; a second Shutdown, as from the
        // destructor, finds no lanes.
        lanes.swap(m_lanes);
    }
    // Every lane is told first, so the requests under way end together rather than one by one.
    for (auto& [key, lane] : lanes) {
        std::lock_guard lock(lane->mutex);
        lane->waiting.clear();
        // Set under the lane's mutex, so the worker cannot miss it between testing its condition
        // and going to sleep.
        lane->stop = true;
        lane->changed.notify_all();
        lane->waker.Wake();
    }
    for (auto& [key, lane] : lanes) lane->worker.join();
}
