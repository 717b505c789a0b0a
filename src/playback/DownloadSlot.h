#pragma once
// One of the player view's four download slots: what a download worker needs and what the
// device-access library's callback writes (received bytes, the end or failure of the file).
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/qmagraccess/RecordFileTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace quaylet {

// How a download worker's task ended, as the view tells the operator: the finished file, or the
// texts of the failure in the order they are shown.
struct DownloadWorkerEnd {
    bool complete = false;
    QString written;  // where the whole file landed, when not at the slot's target
    QStringList texts;
};

struct DownloadSlot {
    enum class Outcome { Running, Stopped, Ended, Failed };

    std::thread worker;
    bool busy = false;  // from the start until the view released the slot
    bool ending = false;  // stopped: its worker is still returning, the slot is not yet free
    std::atomic<bool> run{false};
    unsigned generation = 0;  // tells a late message of an earlier task apart
    QString fileName;         // as the file list gave it
    QString taskName;         // the running list's name, ending ".avi"
    QString target;           // the file the task is for, named at its start and kept to its end
    QString written;          // what the task has written under its own name, the only file its stop deletes
    int kind = 0;             // 1 device file, 0 NVR file
    qint64 sizeBytes = 0;
    std::atomic<qint64> received{0};
    int resultIndex = 0;
    long loginHandle = 0;
    media::DeviceLoginInfo login{};
    RecordFileResult result{};
    std::uint32_t key = 0;  // the slot's user value in the login record
    QString serverName;     // the recorder's name, for failures
    QString serverAddress;  // NVR downloads: the record server of the search the file came from
    quint16 serverPort = 0;

    // Sets the outcome once and wakes the worker; a stop also runs the worker's interrupt.
    void Signal(Outcome outcome);
    // What wakes the worker out of a wait on the recorder (it closes the connection), for as long
    // as the worker may wait; nullptr before what it closes goes. Set after a stop, it runs at
    // once. A stop, and the window's close after it, never wait for the recorder's time-out.
    void SetInterrupt(std::function<void()> interrupt);
    Outcome Wait();
    // Empties the slot for the next task; its key and generation stay.
    void Reset();

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    Outcome m_outcome = Outcome::Running;
    std::function<void()> m_interrupt;
};

// The device-access library's message callback for device downloads: user is the slot's key.
void LinkStateCallback(long handle, long code, std::intptr_t value, std::uint32_t user);
std::uint32_t RegisterDownloadSlot(DownloadSlot* slot);
void UnregisterDownloadSlot(std::uint32_t key);

// The percent of a download shown in the running list: 0 until bytes arrived; whole percents.
int DownloadPercent(qint64 received, qint64 size);

}  // namespace quaylet
