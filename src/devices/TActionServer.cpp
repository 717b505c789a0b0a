/*
 * Hands alarms from the posting threads to one worker thread through a locked queue. PostAlarm
 * stamps a copy of the record and wakes the worker, which takes alarms in order, drops repeats and
 * posts the rest to the target. m_queueLock guards the queue and the stop flag, while the list of
 * recent alarms belongs to the worker alone. Target and clock are read without a lock, so both
 * must be set before alarms flow.
 */
#include "devices/TActionServer.h"

#include "platform/Messages.h"
#include "platform/Trace.h"

#include <algorithm>
#include <chrono>

namespace {
int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TActionServer::TActionServer() : m_clock(SteadyMs) {}

TActionServer::~TActionServer() { StopActionSrvr(); }

// Calling an empty std::function throws, so an empty clock is replaced by the steady one.
void TActionServer::SetClock(MonotonicClock clock) { m_clock = clock ? std::move(clock) : SteadyMs; }

int TActionServer::StartActionSrvr() {
    VTRACE("ActionServer启动联动线程...\n");
    if (m_worker.joinable()) return 1;
    {
        std::lock_guard lock(m_queueLock);
        // An earlier stop left the flag set; without this reset a restarted worker would leave at
        // its first TakeNext.
        m_stop = false;
    }
    try {
        m_worker = std::thread(&TActionServer::ActionThreadFunc, this);
    } catch (const std::system_error& e) {
        VTRACE("ActionServer::StartActionSrvr error %d\n", e.code().value());
    }
    return 1;
}

int TActionServer::PostAlarm(const _tagALARM_UINT& alarm) {
    QueuedAlarm queued{std::make_unique<_tagALARM_UINT>(alarm), m_clock()};
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(std::move(queued));
    }
    m_queueEvent.notify_one();
    return 1;
}

int TActionServer::StopActionSrvr() {
    if (!m_worker.joinable()) return 1;
    {
        std::lock_guard lock(m_queueLock);
        m_stop = true;
    }
    m_queueEvent.notify_one();
    m_worker.join();
    VTRACE("Action Server safe exit\n");
    return 1;
}

size_t TActionServer::QueuedCount() const {
    std::lock_guard lock(m_queueLock);
    return m_queue.size();
}

bool TActionServer::TakeNext(QueuedAlarm& next) {
    std::unique_lock lock(m_queueLock);
    m_queueEvent.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    // The stop is tested before the queue, so it wins over alarms still waiting.
    if (m_stop) return false;
    next = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

// The time kept per pair is that of the last reported alarm, not of the last dropped one,
// so an alarm that keeps coming every second is reported once every 10 seconds.
bool TActionServer::IsRepeat(const QueuedAlarm& alarm) {
    auto same = std::find_if(m_recent.begin(), m_recent.end(), [&](const RecentAlarm& r) {
        return r.alarmType == alarm.record->AlarmType && r.devUniqueID == alarm.record->DevUniqueID;
    });
    if (same != m_recent.end()) {
        // Reported at 5000 ms, an alarm queued at 14999 is dropped (9999 < 10000) and one queued
        // at 15000 goes through.
        if (IsWithinRepeatTime(same->reportedAt, alarm.queuedAt)) return true;
        // The old entry goes before the new one is added, which keeps one entry per pair.
        m_recent.erase(same);
    }
    m_recent.push_back({alarm.record->DevUniqueID, alarm.record->AlarmType, alarm.queuedAt});
    return false;
}

void TActionServer::ActionThreadFunc() {
    QueuedAlarm next;
    while (TakeNext(next)) {
        if (!IsRepeat(next)) SendAlarmAction(*next.record);
        next.record.reset();
    }
    VTRACE("ActionServer.ActionThreadFunc Saft exit..\n");
}

// wParam carries the record's address so a handler that tests it for 0 sees a record; the
// payload owns the record and frees it with the event.
int TActionServer::SendAlarmAction(const _tagALARM_UINT& alarm) {
    auto copy = std::make_unique<_tagALARM_UINT>(alarm);
    // Read before the move below, which leaves the local pointer null.
    auto address = reinterpret_cast<WPARAM>(copy.get());
    PostMsg(m_target, WM_ALARM_ACTION, address, 0, std::move(copy));
    return 1;
}

TActionServer& ActionServer() {
    static TActionServer server;
    return server;
}
