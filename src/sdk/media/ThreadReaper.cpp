#include "sdk/media/ThreadReaper.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace {
// A worker with nothing to do stays this long for the next burst (alarm recordings come in bursts).
constexpr std::chrono::milliseconds kIdleWorkerStays{2000};

// The reaper whose work this thread runs, and the lane of that work; none on other threads.
thread_local const ThreadReaper* t_reaper = nullptr;
thread_local const void* t_lane = nullptr;
}  // namespace

ThreadReaper& ThreadReaper::Instance() {
    static ThreadReaper reaper;
    return reaper;
}

ThreadReaper::~ThreadReaper() { WaitAll(); }

void ThreadReaper::Reap(Finish finish) { RunInLane(&m_reapLane, std::move(finish)); }

void ThreadReaper::RunBeside(std::function<void()> work) {
    auto thread = std::make_shared<std::thread>(std::move(work));
    Reap([thread] { thread->join(); });
}

void ThreadReaper::RunInLane(const void* lane, Finish work) {
    if (!work) return;
    std::lock_guard<std::mutex> guard(m_lock);
    std::deque<Finish>& works = m_lanes[lane];
    works.push_back(std::move(work));
    if (works.size() > 1 || m_running.count(lane)) return;  // it runs after the lane's earlier work
    m_waiting.push_back(lane);
    AddWorkerIfNeeded();
    m_ready.notify_one();
}

void ThreadReaper::AddWorkerIfNeeded() {
    if (m_freeWorkers > 0 || m_workers >= kMostWorkers) return;
    // Workers that ended are joined here, while a new one starts: they have let go of everything.
    for (const std::thread::id ended : m_ended) {
        auto found = std::find_if(m_threads.begin(), m_threads.end(),
                                  [ended](const std::thread& thread) { return thread.get_id() == ended; });
        if (found == m_threads.end()) continue;
        found->join();
        m_threads.erase(found);
    }
    m_ended.clear();
    ++m_workers;
    ++m_freeWorkers;  // counted free until it takes its first work
    m_threads.emplace_back([this] { Work(); });
}

void ThreadReaper::Work() {
    t_reaper = this;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        const bool hasWork = m_ready.wait_for(lock, kIdleWorkerStays, [this] { return !m_waiting.empty() || m_ending; });
        if (!hasWork || m_waiting.empty()) break;
        const void* lane = m_waiting.front();
        m_waiting.pop_front();
        Finish work = std::move(m_lanes[lane].front());
        m_lanes[lane].pop_front();
        m_running[lane] = true;
        --m_freeWorkers;
        // More lanes wait and nobody is free for them: this worker starts one, not the caller.
        if (!m_waiting.empty()) AddWorkerIfNeeded();
        lock.unlock();
        t_lane = lane;
        work();
        work = nullptr;  // the last owner of what it ended: it goes here, not on the caller's thread
        t_lane = nullptr;
        lock.lock();
        ++m_freeWorkers;
        m_running.erase(lane);
        if (m_lanes[lane].empty()) m_lanes.erase(lane);
        else m_waiting.push_back(lane);
        m_done.notify_all();
    }
    --m_workers;
    --m_freeWorkers;
    m_ended.push_back(std::this_thread::get_id());
    m_done.notify_all();
}

void ThreadReaper::WaitLane(const void* lane) {
    if (t_reaper == this && t_lane == lane) return;
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [this, lane] { return m_lanes.count(lane) == 0; });
}

void ThreadReaper::WaitAll() {
    if (t_reaper == this) return;
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_ending = true;
        m_ready.notify_all();
        // Work handed over meanwhile (a stop that closes a recorder's file) runs before the end.
        m_done.wait(lock, [this] { return m_lanes.empty() && m_workers == 0; });
        m_ending = false;
        threads.swap(m_threads);
        m_ended.clear();
    }
    for (std::thread& thread : threads) thread.join();
}
