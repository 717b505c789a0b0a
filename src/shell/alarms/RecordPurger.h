#pragma once
// Runs the purge of old rows on a thread of its own: a purge after a retention was lowered, or
// after the program was off for a while, can delete millions of rows, and the UI thread must
// not wait for that. One purge at a time; a request while one runs is dropped, the next timer
// tick asks again. The destructor asks a running purge to stop between two batches and joins it.
#include <atomic>
#include <functional>
#include <thread>

class RecordPurger {
public:
    // The work is handed a stop flag it looks at between batches.
    using Work = std::function<void(const std::atomic<bool>& stopping)>;

    RecordPurger() = default;
    ~RecordPurger();
    RecordPurger(const RecordPurger&) = delete;
    RecordPurger& operator=(const RecordPurger&) = delete;

    // False when a purge still runs (nothing started).
    bool Start(Work work);
    // Waits until the purge started last has ended.
    void Wait();

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
};
