#pragma once
// The operation-log writer. Every part of the program adds an entry with WriteLog, which only
// copies it into a pooled record and queues it; one writer thread inserts the queued entries
// into the Log table, so no caller waits for the database.
#include <QtCore/QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
    // Writes what was queued before the stop (so the program-end entry lands), then joins the writer.
    // Entries queued afterwards are kept until destruction and never written.
    int StopLogSrvr();

    size_t PoolSize() const;
    size_t QueuedCount() const;

private:
    using Record = std::unique_ptr<tagLOG_EVENT>;

    Record GetFreeRecord();
    void PushRecord(Record record, const tagLOG_EVENT& entry);
    Record PopRecord();
    bool InsertLogRow(const tagLOG_EVENT& entry);
    void ReturnRecord(Record record);
    void OnOperateLogProc();

    UserNameFn m_userName;
    UserIdFn m_userId;
    WallClock m_clock;

    mutable std::mutex m_workLock;
    std::condition_variable m_workEvent;
    std::deque<Record> m_queue;
    bool m_running = true;

    mutable std::mutex m_poolLock;
    std::deque<Record> m_pool;

    std::thread m_writer;
};

// The program's one log writer.
TLogServer& LogServer();
