#pragma once
// The writer of the Log and Alarm tables. Every part of the program adds a Log entry with WriteLog,
// the alarm handler an Alarm row with WriteAlarmRow; each only copies it into a pooled record and
// queues it. One writer thread inserts what has queued, a batch of rows per transaction, so no
// caller waits for the database and a flood of rows costs one commit per batch.
#include <QtCore/QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Log types: program and configuration; devices, video, recording, pictures and disks.
enum LogType : int { LOG_TYPE_PROGRAM = 1, LOG_TYPE_DEVICE = 6 };

// One log entry.
struct tagLOG_EVENT {
    static constexpr int kUserNameChars = 63;
    static constexpr int kDetailChars = 255;

    int64_t time = 0;  // seconds since 1970 UTC when queued
    int LogType = 0;
    int LogSubType = 0;  // a code of the event-text table
    QString UserName;    // the user logged in when queued
    QString Detail;
};

// One row of table Alarm, with every value taken when the alarm was acted on.
struct AlarmLogRow {
    QString time;  // "YYYY-MM-DD HH:MM:SS", local
    QString userName;
    QString alarmType;  // the alarm kind's code, as the table keeps it
    QString detail;
    int userId = 0;
};

class TLogServer {
public:
    using UserNameFn = std::function<QString()>;
    using UserIdFn = std::function<int()>;
    using WallClock = std::function<int64_t()>;  // seconds since 1970 UTC

    TLogServer();
    // Stops the writer and frees every record.
    ~TLogServer();
    TLogServer(const TLogServer&) = delete;
    TLogServer& operator=(const TLogServer&) = delete;

    // The logged-in user: the name is taken when an entry is queued, the id when it is written.
    void SetUserSource(UserNameFn name, UserIdFn id);
    void SetClock(WallClock clock);

    // Adds count zeroed records to the free pool; none for a count below 1. Returns 1.
    int PreallocRecords(int count);
    int StartLogSrvr();
    // Queues one entry from any thread, before or while the writer runs. 1 queued, 0 no record.
    int WriteLog(int type, int subtype, const QString& text);
    // Queues one Alarm row the same way. 1 queued, 0 no record.
    int WriteAlarmRow(const AlarmLogRow& row);
    // Writes every row queued so far before it returns: on the calling thread, for what the writer
    // has not taken yet. For readers that must see every row (the log query, the purge, tests).
    // A read-only database writes nothing, as the writer does; with none open the rows stay queued.
    void Flush();
    // Writes what was queued before the stop (so the program-end entry lands), then joins the writer.
    // Entries queued afterwards are kept until destruction and written only by a Flush.
    int StopLogSrvr();

    size_t PoolSize() const;
    size_t QueuedCount() const;

    // At most this many rows wait for the writer. A row queued past it is not dropped: its caller
    // first writes what has queued (a Flush), as every caller once wrote its own row, so memory stays
    // bounded and the rows keep their order. The first time in a run is told once (a trace and a
    // Log row), since it means the database takes rows slower than the program makes them. With no
    // database open (before the start opens it) the queue keeps what comes.
    static constexpr size_t kMostQueued = 10000;
    // Rows per transaction: the connection's lock, which the UI thread's statements share, is held
    // for one batch at a time.
    static constexpr size_t kBatchRows = 256;

private:
    // A queued row: a Log entry or, with `isAlarm` set, an Alarm row.
    struct Entry {
        tagLOG_EVENT log;
        AlarmLogRow alarm;
        bool isAlarm = false;
    };
    using Record = std::unique_ptr<Entry>;

    Record GetFreeRecord();
    Record LogRecord(int type, int subtype, const QString& text);
    // Queues the filled record; at the bound the caller first writes what has queued.
    void Queue(Record record);
    // Takes up to kBatchRows queued records, oldest first.
    std::vector<Record> TakeBatch();
    // Writes the records in one transaction, under the connection's lock, and pools them again.
    void WriteBatch(std::vector<Record>& batch);
    bool InsertRow(const Entry& entry);
    void ReturnRecords(std::vector<Record>& records);
    void OnOperateLogProc();

    UserNameFn m_userName;
    UserIdFn m_userId;
    WallClock m_clock;

    mutable std::mutex m_workLock;
    std::condition_variable m_workEvent;
    std::deque<Record> m_queue;
    bool m_running = true;
    bool m_fullTold = false;  // the bound was met once and told

    mutable std::mutex m_poolLock;
    std::deque<Record> m_pool;

    std::thread m_writer;
};

// The program's one log writer.
TLogServer& LogServer();
