#pragma once
// Ends threads, and does the work that may wait, beside whoever let go of them. A stream or event
// channel told to stop may still be inside a network call (a connect, a host-name lookup) until it
// next looks at its stop flag, a thread that opens a recording runs until its own time-outs, and a
// record file is created and closed on a disk that may stall; the caller, often the UI thread, must
// not wait for any of it. It hands the work over and goes on. Work runs on a few workers of the
// reaper's own, in lanes: the works of one lane (a stream's start and stop, a recorder's files) run
// one after the other in the order handed over, those of different lanes side by side. A work is
// destroyed on the worker after it returned, together with what it holds: nothing a thread still
// uses goes away under it, and none of it goes on the caller's thread or under the caller's locks.
// Workers run only while there is something to do (and a moment after, for the next burst).
// Program exit waits for everything handed over (WaitAll).
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class ThreadReaper {
public:
    // What ends the thing it owns; it may block. It runs once, on a worker, and is destroyed there
    // after it returned, together with what it holds.
    using Finish = std::function<void()>;

    static ThreadReaper& Instance();
    ThreadReaper() = default;
    ~ThreadReaper();  // waits for everything handed over
    ThreadReaper(const ThreadReaper&) = delete;
    ThreadReaper& operator=(const ThreadReaper&) = delete;

    // Any thread; returns at once. What finish ends should already have been asked to stop.
    // Finishing steps run one after the other, in the order handed over.
    void Reap(Finish finish);
    // Runs work on a thread of its own, handed over at once: the caller goes on, and WaitAll
    // waits for the work too. The work must end by itself, within its own time-outs.
    void RunBeside(std::function<void()> work);
    // Any thread; returns at once. The work runs once every work handed over earlier in the same
    // lane has run. A lane is the address of whatever orders its work (a stream, a recorder); the
    // reaper keeps nothing of it once its work has run.
    void RunInLane(const void* lane, Finish work);
    // Returns once the lane has nothing waiting or running; at once when asked from the lane's own
    // work (it would wait for itself).
    void WaitLane(const void* lane);
    // Returns once everything handed over has been done, what was handed over meanwhile too, and
    // the workers with it. Asked from a work, it returns at once (it would wait for itself).
    void WaitAll();

private:
    // A worker's loop: takes the lane waiting longest, runs its next work, and ends when nothing
    // came for a moment or WaitAll asks.
    void Work();
    // Under m_lock: a worker more, when none is free and there is room for one.
    void AddWorkerIfNeeded();

    static constexpr int kMostWorkers = 16;

    std::mutex m_lock;
    std::condition_variable m_ready;  // a lane has work for a free worker, or the workers are to end
    std::condition_variable m_done;   // a work ran, or a worker ended
    std::map<const void*, std::deque<Finish>> m_lanes;  // lanes with work waiting or running
    std::map<const void*, bool> m_running;              // lanes whose work runs now
    std::deque<const void*> m_waiting;  // lanes with work and none running, in the order they came
    int m_workers = 0;
    int m_freeWorkers = 0;
    bool m_ending = false;  // WaitAll: workers end as soon as nothing waits
    std::vector<std::thread> m_threads;  // every worker not yet joined
    std::vector<std::thread::id> m_ended;  // workers that ended and wait for their join
    char m_reapLane = 0;  // Reap's steps: a lane of their own
};
