/*
 * Carries the news of a download between the thread that waits for it, the one that may stop it
 * and the library's callback. A slot is registered under a number, and the callback uses that
 * number to find it again, store the byte count or signal the end. Signal settles the outcome once
 * and wakes Wait; Reset makes the slot ready for another task. Two locks are involved, always
 * taken in the order map lock, then slot lock.
 */
#include "playback/DownloadSlot.h"

#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QtDebug>

#include <map>

namespace quaylet {

namespace {

// Guards the map and the key counter, and is held while the callback uses a slot it found.
std::mutex s_slotsLock;
std::map<std::uint32_t, DownloadSlot*> s_slots;
std::uint32_t s_nextKey = 1;

}  // namespace

void DownloadSlot::Signal(Outcome outcome) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The first outcome wins: an end or failure that arrives after a stop changes nothing.
        if (m_outcome != Outcome::Running) return;
        m_outcome = outcome;
        // Under the lock: the worker takes its interrupt back before what it closes goes.
        if (outcome == Outcome::Stopped && m_interrupt) m_interrupt();
    }
    m_wake.notify_all();
}

// Because the lock is shared with Signal, passing nullptr returns only once a running interrupt
// has finished, and after that it cannot run again. The interrupt itself is called with the lock
// held, so it must not call back into this slot.
void DownloadSlot::SetInterrupt(std::function<void()> interrupt) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_outcome == Outcome::Stopped && interrupt) interrupt();
    m_interrupt = std::move(interrupt);
}

DownloadSlot::Outcome DownloadSlot::Wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate is tested before sleeping, so an outcome signalled before Wait was called is
    // not missed.
    m_wake.wait(guard, [this] { return m_outcome != Outcome::Running; });
    return m_outcome;
}

// Only the outcome and the interrupt are reset under the lock; the plain fields are not guarded,
// so no worker may still be using the slot.
void DownloadSlot::Reset() {
    busy = false;
    ending = false;
    run = false;
    fileName.clear();
    taskName.clear();
    target.clear();
    written.clear();
    kind = 0;
    sizeBytes = 0;
    received = 0;
    resultIndex = 0;
    loginHandle = 0;
    serverName.clear();
    serverAddress.clear();
    serverPort = 0;
    login = media::DeviceLoginInfo{};
    result = RecordFileResult{};
    std::lock_guard<std::mutex> guard(m_lock);
    m_outcome = Outcome::Running;
    m_interrupt = nullptr;
}

std::uint32_t RegisterDownloadSlot(DownloadSlot* slot) {
    std::lock_guard<std::mutex> guard(s_slotsLock);
    const std::uint32_t key = s_nextKey++;
    s_slots[key] = slot;
    return key;
}

// Waits for a callback that is using a slot, so after it returns the callback no longer reaches
// this one through its key.
void UnregisterDownloadSlot(std::uint32_t key) {
    std::lock_guard<std::mutex> guard(s_slotsLock);
    s_slots.erase(key);
}

void LinkStateCallback(long, long code, std::intptr_t value, std::uint32_t user) {
    static const char* const kLinkTraces[] = {"MSG_LINK_OK .....", "MSG_LINK_CONNECTING .....",
                                              "MSG_LINK_RECONNECT.....", "MSG_LINK_FAILED ....."};
    // Codes 0 to 3 index the four traces and return here, before value is treated as a pointer.
    if (code >= 0 && code <= 3) {
        qDebug("%s", kLinkTraces[code]);
        return;
    }
    std::lock_guard<std::mutex> guard(s_slotsLock);
    auto found = s_slots.find(user);
    if (found == s_slots.end() || !value) return;
    DownloadSlot* slot = found->second;
    const std::uint32_t number = *reinterpret_cast<const std::uint32_t*>(value);
    if (code == QM_MSG_DOWNLOAD_POS)
        slot->received = number;
    else if (code == QM_MSG_DOWNLOAD_END)
        slot->Signal(DownloadSlot::Outcome::Ended);
    else if (code == QM_MSG_DOWNLOAD_FAILED)
        slot->Signal(DownloadSlot::Outcome::Failed);
}

// Whole division rounds down, so 999 of 1000 bytes show 99, and a count beyond the size stays at
// 100. An unknown size of 0 gives 0 instead of a division by zero.
int DownloadPercent(qint64 received, qint64 size) {
    if (size <= 0 || received <= 0) return 0;
    return static_cast<int>(std::min<qint64>(100, received * 100 / size));
}

}  // namespace quaylet
