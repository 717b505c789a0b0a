#pragma once
// Lets the main thread's stack grow only a little past what it holds now, for as long as this
// lives: a walk that recurses once per level of a tree thousands deep cannot fit, one that keeps its
// own list can.
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

#include <sys/resource.h>

class ShallowStack {
public:
    ShallowStack() {
        getrlimit(RLIMIT_STACK, &m_saved);
        rlimit shallow = m_saved;
        shallow.rlim_cur = StackInUse() + kRoom;
        if (m_saved.rlim_cur == RLIM_INFINITY || shallow.rlim_cur < m_saved.rlim_cur) setrlimit(RLIMIT_STACK, &shallow);
    }
    ~ShallowStack() { setrlimit(RLIMIT_STACK, &m_saved); }
    ShallowStack(const ShallowStack&) = delete;
    ShallowStack& operator=(const ShallowStack&) = delete;

private:
    static constexpr rlim_t kRoom = 32 * 1024;
    // The size of the main thread's stack mapping now.
    static rlim_t StackInUse() {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) return 8 << 20;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (!line.endsWith("[stack]")) continue;
            const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
            return range[1].toULongLong(nullptr, 16) - range[0].toULongLong(nullptr, 16);
        }
        return 8 << 20;
    }
    rlimit m_saved{};
};
