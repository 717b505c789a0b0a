#pragma once
// Watches the UI thread's event loop: a timer ticks every 10 ms while the probe lives, and the
// longest stretch between two ticks is the longest time the loop could not run (a call that
// waited on the network shows as a gap of its wait).
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>

class UiBlockProbe {
public:
    UiBlockProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceTick.restart());
        });
        m_sinceTick.start();
        m_timer.start(10);
    }
    // The longest gap so far, the one running now included.
    qint64 LongestGapMs() const { return std::max(m_longestMs, m_sinceTick.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestMs = 0;
};
