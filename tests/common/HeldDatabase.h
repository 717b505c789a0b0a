#pragma once
// A second connection to a database file that holds its write lock, as another program or a
// backup tool might, until let go or at the latest after `most`. What the program writes meanwhile
// waits for the lock; whether a call came back while the lock was still held tells that it did not.
#include <QtCore/QFile>
#include <QtCore/QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

class HeldDatabase {
public:
    HeldDatabase(const QString& path, std::chrono::milliseconds most) {
        m_holder = std::thread([this, file = QFile::encodeName(path), most] {
            sqlite3* db = nullptr;
            const bool held = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                              sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
            std::unique_lock lock(m_mutex);
            m_held = held;
            m_started = true;
            m_changed.notify_all();
            if (held) m_changed.wait_for(lock, most, [this] { return m_letGo; });
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            m_released = true;
            m_changed.notify_all();
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    ~HeldDatabase() { LetGo(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    // Whether the lock was taken at all.
    bool held() const {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    // Whether the lock has been let go (by LetGo or by running out of time).
    bool released() const {
        std::lock_guard lock(m_mutex);
        return m_released;
    }
    // Lets go of the lock and waits until the second connection is closed.
    void LetGo() {
        {
            std::lock_guard lock(m_mutex);
            m_letGo = true;
        }
        m_changed.notify_all();
        if (m_holder.joinable()) m_holder.join();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false, m_held = false, m_letGo = false, m_released = false;
    std::thread m_holder;
};
