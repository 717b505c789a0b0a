#pragma once
// Watches the UI thread's event loop: a timer ticks every 10 ms while the probe lives, and the
// longest stretch between two ticks is the longest time the loop could not run (a call that
// waited on the network shows as a gap of its wait).
//
// On a busy machine a gap also holds the thread's own work (painting a window) and the time it
// waited for a processor. LongestWaitMs leaves both out, from the scheduler's own account of the
// thread: what is left is the time the thread slept outside its event loop's rest, in a network
// call, a join or a lock, which is what a device must never cost the window. The test's own waits
// on the same thread (asking a simulator process what it saw, under Aside) are left out too.
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>

class UiBlockProbe {
public:
    UiBlockProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_sinceTick.start();
        m_busyAtTick = BusyNs();
        m_timer.start(10);
    }
    // The longest gap so far, the one running now included.
    qint64 LongestGapMs() const { return std::max(m_longestMs, m_sinceTick.elapsed()); }
    // The longest gap so far, the one running now included, less the thread's own work and its
    // wait for a processor. Call it on the UI thread.
    qint64 LongestWaitMs() const { return std::max(m_longestWaitMs, WaitSinceTickMs()); }

    // Runs one of the test's own blocking steps on this thread; the time it slept is not counted
    // as the program's wait by any probe.
    template <class Step>
    static auto Aside(Step&& step) {
        struct Account {
            QElapsedTimer spent;
            qint64 busyBefore = BusyNs();
            Account() { spent.start(); }
            ~Account() { AsideNs() += std::max<qint64>(0, spent.nsecsElapsed() - (BusyNs() - busyBefore)); }
        } account;
        return step();
    }

private:
    static qint64& AsideNs() {
        thread_local qint64 sleptAside = 0;
        return sleptAside;
    }
    // Time on a processor plus time waiting for one, of the calling thread; 0 where the system
    // does not say (the wait is then the whole gap).
    static qint64 BusyNs() {
        long long running = 0, waiting = 0;
        FILE* stat = std::fopen("/proc/thread-self/schedstat", "r");
        if (!stat) return 0;
        const bool read = std::fscanf(stat, "%lld %lld", &running, &waiting) == 2;
        std::fclose(stat);
        return read ? running + waiting : 0;
    }
    qint64 WaitSinceTickMs() const {
        const qint64 notTheProgramsMs = (BusyNs() - m_busyAtTick + AsideNs() - m_asideAtTick) / 1000000;
        return std::max<qint64>(0, m_sinceTick.elapsed() - notTheProgramsMs);
    }
    void Tick() {
        m_longestWaitMs = std::max(m_longestWaitMs, WaitSinceTickMs());
        m_longestMs = std::max(m_longestMs, m_sinceTick.restart());
        m_busyAtTick = BusyNs();
        m_asideAtTick = AsideNs();
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_busyAtTick = 0;
    qint64 m_asideAtTick = AsideNs();
    qint64 m_longestMs = 0;
    qint64 m_longestWaitMs = 0;
};
