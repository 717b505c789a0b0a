/*
 * Takes log and alarm rows from any caller and writes them to the database on a writer thread. A
 * row is filled in a pooled record, queued, taken out in batches, inserted in one transaction per
 * batch, and its record goes back to the pool. When the queue is full, the caller writes the
 * waiting rows itself through Flush. Where both are needed, the connection's lock is taken before
 * the queue's lock, and that order must be kept.
 */
#include "devices/TLogServer.h"

#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/EventTextTable.h"
#include "platform/Trace.h"

#include <QtCore/QDateTime>
#include <utility>

namespace {
int64_t NowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// event-text-ids: 10115
constexpr int kQueueFullText = 10115;
}  // namespace

TLogServer::TLogServer()
    : m_userName([] { return QString(); }), m_userId([] { return 0; }), m_clock(NowSeconds) {}

TLogServer::~TLogServer() { StopLogSrvr(); }

// An empty function is replaced by a default, because calling an empty std::function throws. The
// name is asked for on the thread that logs, the id on the thread that writes the batch, so both
// sources must work from those threads.
void TLogServer::SetUserSource(UserNameFn name, UserIdFn id) {
    m_userName = name ? std::move(name) : UserNameFn([] { return QString(); });
    m_userId = id ? std::move(id) : UserIdFn([] { return 0; });
}

void TLogServer::SetClock(WallClock clock) { m_clock = clock ? std::move(clock) : NowSeconds; }

int TLogServer::PreallocRecords(int count) {
    std::lock_guard lock(m_poolLock);
    for (int i = 0; i < count; ++i) m_pool.push_back(std::make_unique<Entry>());
    return 1;
}

int TLogServer::StartLogSrvr() {
    VTRACE("TLogServer启动日志管理线程...\n");
    // A second start while the writer exists changes nothing.
    if (m_writer.joinable()) return 1;
    {
        std::lock_guard lock(m_workLock);
        // Set before the thread is created: a writer that found it false with an empty queue would
        // leave at once.
        m_running = true;
    }
    try {
        // If the thread cannot be created the failure is only traced and the result is still 1;
        // rows then wait in the queue until a Flush, and a later start tries again.
        m_writer = std::thread(&TLogServer::OnOperateLogProc, this);
    } catch (const std::system_error& e) {
        VTRACE("TLogServer::StartLogSrvr error %d\n", e.code().value());
    }
    return 1;
}

int TLogServer::StopLogSrvr() {
    {
        // Changed under the lock the writer waits with, so the change cannot slip between its test
        // and its sleep and leave join waiting forever. The caller must not hold the connection's
        // lock, since the writer needs it to write the remaining rows.
        std::lock_guard lock(m_workLock);
        m_running = false;
    }
    m_workEvent.notify_all();
    if (m_writer.joinable()) m_writer.join();
    return 1;
}

// Fills a record without queueing it, so Queue can build its own notice here without calling
// itself.
TLogServer::Record TLogServer::LogRecord(int type, int subtype, const QString& text) {
    Record record = GetFreeRecord();
    if (!record) return nullptr;
    tagLOG_EVENT& entry = record->log;
    entry.time = m_clock();
    entry.LogType = type;
    entry.LogSubType = subtype;
    entry.Detail = text.left(tagLOG_EVENT::kDetailChars);
    entry.UserName = m_userName().left(tagLOG_EVENT::kUserNameChars);
    // Pooled records are reused as they are, so one that last carried an alarm would otherwise be
    // inserted as an alarm again.
    record->isAlarm = false;
    return record;
}

int TLogServer::WriteLog(int type, int subtype, const QString& text) {
    Record record = LogRecord(type, subtype, text);
    if (!record) return 0;
    Queue(std::move(record));
    return 1;
}

int TLogServer::WriteAlarmRow(const AlarmLogRow& row) {
    Record record = GetFreeRecord();
    if (!record) return 0;
    record->alarm = row;
    record->isAlarm = true;
    Queue(std::move(record));
    return 1;
}

TLogServer::Record TLogServer::GetFreeRecord() {
    {
        std::lock_guard lock(m_poolLock);
        if (!m_pool.empty()) {
            Record record = std::move(m_pool.front());
            m_pool.pop_front();
            return record;
        }
    }
    // An empty pool grows by one record on demand; if memory runs out the result is null and the
    // write calls give 0.
    return Record(new (std::nothrow) Entry());
}

void TLogServer::Queue(Record record) {
    bool full = false, firstTimeFull = false;
    {
        std::lock_guard lock(m_workLock);
        // A threshold rather than a hard cap: with no database open Flush writes nothing and the
        // row is still added.
        full = m_queue.size() >= kMostQueued;
        // The exchange runs only when the queue is full, so the first such call sets the flag and
        // later ones find it set.
        firstTimeFull = full && !std::exchange(m_fullTold, true);
    }
    Record told;
    if (full) {
        if (firstTimeFull) {
            VTRACE("TLogServer: %zu rows wait for the database; callers write them until it catches up\n", kMostQueued);
            std::string text;
            g_EventTextTable.GetText(kQueueFullText, text);
            told = LogRecord(LOG_TYPE_PROGRAM, kQueueFullText, QString::fromStdString(text));
        }
        // Called with the queue's lock released. Holding it while waiting for the connection could
        // deadlock with the writer, which holds the connection and wants the queue.
        Flush();
    }
    {
        std::lock_guard lock(m_workLock);
        m_queue.push_back(std::move(record));
        if (told) m_queue.push_back(std::move(told));
    }
    m_workEvent.notify_one();
}

std::vector<TLogServer::Record> TLogServer::TakeBatch() {
    std::lock_guard lock(m_workLock);
    std::vector<Record> batch;
    // Oldest rows first; an empty batch means the queue is empty, which ends Flush's loop.
    while (!m_queue.empty() && batch.size() < kBatchRows) {
        batch.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return batch;
}

void TLogServer::Flush() {
    // Under the connection's lock no batch of the writer is half written: it takes its rows and
    // commits them while holding the lock, so what is still queued is all that is left.
    std::lock_guard db(Database::Shared().Mutex());
    // With no database open there is nowhere to write: the rows wait for one.
    if (!Database::Shared().IsOpen()) return;
    for (std::vector<Record> batch = TakeBatch(); !batch.empty(); batch = TakeBatch()) WriteBatch(batch);
}

// Both callers hold the connection's lock. The records go back to the pool whether or not they
// were written, so a refused batch is not tried again.
void TLogServer::WriteBatch(std::vector<Record>& batch) {
    // A read-only database was told at start as keeping no log: the rows are dropped untried.
    if (!Database::Shared().IsReadOnly()) {
        DbTransaction transaction(Database::Shared());
        if (transaction.IsActive()) {
            for (const Record& record : batch) InsertRow(*record);
            transaction.Commit();
        } else {
            VTRACE("TLogServer: %zu rows not written, the database refused the transaction\n", batch.size());
        }
    }
    ReturnRecords(batch);
}

bool TLogServer::InsertRow(const Entry& entry) {
    if (entry.isAlarm) {
        const AlarmLogRow& a = entry.alarm;
        // Values are bound to the placeholders, so quotes in a name or detail cannot break the
        // statement.
        return ExecuteSQL(QStringLiteral("Insert into Alarm(AlarmTime,UserName,AlarmType,DETAIL, UserID) "
                                         "values(?,?,?,?,?)"),
                          {a.time, a.userName, a.alarmType, a.detail, a.userId});
    }
    const tagLOG_EVENT& log = entry.log;
    const QString time = QDateTime::fromSecsSinceEpoch(log.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return ExecuteSQL(QStringLiteral("Insert into Log(OperationTime,UserName,LogType,LogSubType, DETAIL, UserID) "
                                     "values(?,?,?,?,?,?)"),
                      {time, log.UserName, log.LogType, log.LogSubType, log.Detail, m_userId()});
}

void TLogServer::ReturnRecords(std::vector<Record>& records) {
    std::lock_guard lock(m_poolLock);
    for (Record& record : records) m_pool.push_back(std::move(record));
    records.clear();
}

void TLogServer::OnOperateLogProc() {
    // Entries queued before the stop are written; the main frame queues the program-end entry
    // right before it stops the writer.
    for (;;) {
        {
            // Waits outside the connection's lock, so a Flush or a statement is never kept waiting
            // by an idle writer.
            std::unique_lock lock(m_workLock);
            m_workEvent.wait(lock, [this] { return !m_running || !m_queue.empty(); });
            // The wait ends with an empty queue only after a stop. With rows still queued at the
            // stop, the loop keeps writing batches and leaves on the round that finds none.
            if (m_queue.empty()) break;
        }
        std::lock_guard db(Database::Shared().Mutex());
        // A Flush may have emptied the queue while this thread waited for the connection; the
        // batch is then empty and the loop returns to waiting.
        std::vector<Record> batch = TakeBatch();
        WriteBatch(batch);
    }
    VTRACE("TLogServer::OnOperateLogProc Exit\n");
}

size_t TLogServer::PoolSize() const {
    std::lock_guard lock(m_poolLock);
    return m_pool.size();
}

size_t TLogServer::QueuedCount() const {
    std::lock_guard lock(m_workLock);
    return m_queue.size();
}

TLogServer& LogServer() {
    // Built on first use, and its destructor stops the writer at program exit.
    static TLogServer server;
    return server;
}
