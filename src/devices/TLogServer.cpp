#include "devices/TLogServer.h"

#include "foundation/DbAccess.h"
#include "platform/Trace.h"

#include <QtCore/QDateTime>

namespace {
int64_t NowSeconds() { return QDateTime::currentSecsSinceEpoch(); }
}  // namespace

TLogServer::TLogServer()
    : m_userName([] { return QString(); }), m_userId([] { return 0; }), m_clock(NowSeconds) {}

TLogServer::~TLogServer() { StopLogSrvr(); }

void TLogServer::SetUserSource(UserNameFn name, UserIdFn id) {
    m_userName = name ? std::move(name) : UserNameFn([] { return QString(); });
    m_userId = id ? std::move(id) : UserIdFn([] { return 0; });
}

void TLogServer::SetClock(WallClock clock) { m_clock = clock ? std::move(clock) : NowSeconds; }

int TLogServer::PreallocRecords(int count) {
    std::lock_guard lock(m_poolLock);
    for (int i = 0; i < count; ++i) m_pool.push_back(std::make_unique<tagLOG_EVENT>());
    return 1;
}

int TLogServer::StartLogSrvr() {
    VTRACE("TLogServer启动日志管理线程...\n");
    if (m_writer.joinable()) return 1;
    {
        std::lock_guard lock(m_workLock);
        m_running = true;
    }
    try {
        m_writer = std::thread(&TLogServer::OnOperateLogProc, this);
    } catch (const std::system_error& e) {
        VTRACE("TLogServer::StartLogSrvr error %d\n", e.code().value());
    }
    return 1;
}

int TLogServer::StopLogSrvr() {
    {
        std::lock_guard lock(m_workLock);
        m_running = false;
    }
    m_workEvent.notify_all();
    if (m_writer.joinable()) m_writer.join();
    return 1;
}

int TLogServer::WriteLog(int type, int subtype, const QString& text) {
    tagLOG_EVENT entry;
    entry.time = m_clock();
    entry.LogType = type;
    entry.LogSubType = subtype;
    entry.Detail = text.left(tagLOG_EVENT::kDetailChars);
    entry.UserName = m_userName().left(tagLOG_EVENT::kUserNameChars);
    Record record = GetFreeRecord();
    if (!record) return 0;
    PushRecord(std::move(record), entry);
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
    return Record(new (std::nothrow) tagLOG_EVENT());
}

void TLogServer::PushRecord(Record record, const tagLOG_EVENT& entry) {
    {
        std::lock_guard lock(m_workLock);
        *record = entry;
        m_queue.push_back(std::move(record));
    }
    m_workEvent.notify_one();
}

// Waits for the next entry. After the stop it still hands out what was queued by then;
// none once the queue is empty.
TLogServer::Record TLogServer::PopRecord() {
    std::unique_lock lock(m_workLock);
    m_workEvent.wait(lock, [this] { return !m_running || !m_queue.empty(); });
    if (m_queue.empty()) return nullptr;
    Record record = std::move(m_queue.front());
    m_queue.pop_front();
    return record;
}

void TLogServer::ReturnRecord(Record record) {
    std::lock_guard lock(m_poolLock);
    m_pool.push_back(std::move(record));
}

bool TLogServer::InsertLogRow(const tagLOG_EVENT& entry) {
    // A read-only database was told at start as keeping no log: the entry is dropped untried.
    if (Database::Shared().IsReadOnly()) return false;
    const QString time = QDateTime::fromSecsSinceEpoch(entry.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return ExecuteSQL(QStringLiteral("Insert into Log(OperationTime,UserName,LogType,LogSubType, DETAIL, UserID) "
                                     "values(?,?,?,?,?,?)"),
                      {time, entry.UserName, entry.LogType, entry.LogSubType, entry.Detail, m_userId()});
}

void TLogServer::OnOperateLogProc() {
    // Entries queued before the stop are written; the main frame queues the program-end entry
    // right before it stops the writer.
    while (Record record = PopRecord()) {
        InsertLogRow(*record);
        ReturnRecord(std::move(record));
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
    static TLogServer server;
    return server;
}
