#pragma once
// A recursive mutex with a scoped lock: the one guard for state that several threads
// share (device registry maps, transfer servers, log queues, disk server, tour list).
// Recursive because an operation that holds the lock may call another that takes it
// again (for example VtduMgr::GetAt calls GetCount).
#include <mutex>

class UtilsMutex {
public:
    UtilsMutex() = default;
    UtilsMutex(const UtilsMutex&) = delete;
    UtilsMutex& operator=(const UtilsMutex&) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

    // Holds the mutex for the lifetime of the object.
    class ScopedLock {
    public:
        explicit ScopedLock(UtilsMutex& mutex) : m_lock(mutex.m_mutex) {}
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        std::lock_guard<std::recursive_mutex> m_lock;
    };

private:
    std::recursive_mutex m_mutex;
};
