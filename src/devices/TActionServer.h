#pragma once
// The alarm-linkage worker: alarms from the main frame are queued here, repeats of the
// same device and alarm kind within 10 seconds are dropped, and every other alarm goes
// back to the main frame as WM_ALARM_ACTION carrying its own copy of the record.
#include <QtCore/QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

enum AlarmKind : int {
    ALARM_MOTION = 40001,  // also the device alarm event 201
    ALARM_INPUT = 40002,
    ALARM_VIDEO_LOST = 40003,
    ALARM_DISK = 40005,
};

enum AlarmRepeatState : int {
    ALARM_SINGLE = 0,
    ALARM_ACTIVE = 1,  // still active; the main frame queues it again every second
    ALARM_ENDED = 3,
};

// One alarm, built by the main frame.
struct _tagALARM_UINT {
    int64_t time = 0;          // seconds since 1970 UTC when built or refreshed
    uint32_t DevUniqueID = 0;  // 0 for a disk message
    int AlarmType = 0;         // AlarmKind
    QString UserName;
    QString Source;
    QString AlarmTypeText;
    int TriggerID = 0;  // linkage plan; 0 or -1 when the alarm has none
    int RepeatState = ALARM_SINGLE;
};

class TActionServer {
public:
    // Milliseconds on a clock that never goes back. The repeat filter measures with it, so an
    // operator setting the wall clock back cannot silence alarms for the jump's length, and a
    // repeat is let through only when a whole 10 s have passed (whole-second times would let one
    // through after 9.1 s when the first alarm came late in its second).
    using MonotonicClock = std::function<int64_t()>;

    static constexpr int64_t kRepeatMs = 10000;

    // Whether an alarm queued at queuedMs repeats the one of its device and kind let through at
    // reportedMs (an earlier time, as a clock set back could give, counts as a repeat too).
    static bool IsWithinRepeatTime(int64_t reportedMs, int64_t queuedMs) { return queuedMs - reportedMs < kRepeatMs; }

    TActionServer();
    ~TActionServer();
    TActionServer(const TActionServer&) = delete;
    TActionServer& operator=(const TActionServer&) = delete;

    // Receives WM_ALARM_ACTION; set before the start.
    void SetTargetWindow(QObject* target) { m_target = target; }
    void SetClock(MonotonicClock clock);

    int StartActionSrvr();
    // Queues a copy of the alarm; any thread.
    int PostAlarm(const _tagALARM_UINT& alarm);
    // Stops and joins the worker; alarms still queued are dropped. Returns at once when never started.
    int StopActionSrvr();

    // Alarms waiting in the queue (for tests and traces).
    size_t QueuedCount() const;

private:
    struct QueuedAlarm {
        std::unique_ptr<_tagALARM_UINT> record;
        int64_t queuedAt;  // monotonic milliseconds
    };
    struct RecentAlarm {
        uint32_t devUniqueID;
        int alarmType;
        int64_t reportedAt;  // monotonic milliseconds
    };

    void ActionThreadFunc();
    bool TakeNext(QueuedAlarm& next);
    bool IsRepeat(const QueuedAlarm& alarm);
    int SendAlarmAction(const _tagALARM_UINT& alarm);

    QObject* m_target = nullptr;
    MonotonicClock m_clock;

    mutable std::mutex m_queueLock;
    std::condition_variable m_queueEvent;
    std::deque<QueuedAlarm> m_queue;
    bool m_stop = false;
    std::thread m_worker;

    // Worker thread only: the last reported alarm per device and alarm kind.
    std::vector<RecentAlarm> m_recent;
};

// The program's one alarm-linkage worker.
TActionServer& ActionServer();
