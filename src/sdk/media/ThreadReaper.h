#pragma once
// Ends threads beside whoever let go of them. A stream or event channel told to stop may still be
// inside a network call (a connect, a host-name lookup) until it next looks at its stop flag, and
// a thread that opens a recording runs until its own time-outs; the caller, often the UI thread,
// must not wait for either. It hands the thing over with the step that ends it (a join) and goes
// on. The reaper runs that step on a thread of its own and destroys the step, and with it the
// thing, only afterwards: nothing a thread still uses goes away under it, and none of it goes
// on the caller's thread or under the caller's locks. Its thread runs only while there is
// something to end. Program exit waits for everything handed over (WaitAll).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ThreadReaper {
public:
    // What ends the thing it owns; it may block. It runs once, on the reaper's thread, and is
    // destroyed there after it returned, together with what it holds.
    using Finish = std::function<void()>;

    static ThreadReaper& Instance();
    ThreadReaper() = default;
    ~ThreadReaper();  // waits for everything handed over
    ThreadReaper(const ThreadReaper&) = delete;
    ThreadReaper& operator=(const ThreadReaper&) = delete;

    // Any thread; returns at once. What finish ends should already have been asked to stop.
    void Reap(Finish finish);
    // Runs work on a thread of its own, handed over at once: the caller goes on, and WaitAll
    // waits for the work too. The work must end by itself, within its own time-outs.
    void RunBeside(std::function<void()> work);
    // Returns once everything handed over has been ended, what was handed over meanwhile too,
    // and the reaper's thread with it. A finishing step that asks returns at once (it would wait
    // for itself).
    void WaitAll();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_idle;
    std::deque<Finish> m_pending;
    bool m_running = false;
    std::thread m_worker;
};
