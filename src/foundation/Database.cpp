#include "foundation/Database.h"

#include "foundation/DbStatement.h"

#include <sqlite3.h>

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Statements kept prepared per connection; texts built with changing values (a table's name) would
// otherwise pile up, so past this many the kept ones are let go and gathering starts again.
constexpr size_t kMostPreparedStatements = 64;

void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace

Database::Database() = default;

Database::~Database() { Close(); }

Database& Database::Shared() {
    static Database shared;
    return shared;
}

bool Database::Open(const QString& path, QString* error) {
    std::lock_guard lock(m_mutex);
    Close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        SetError(error, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // 16 MB of page cache keeps the recent part of the logs and the small tables in memory.
    sqlite3_exec(db, "PRAGMA cache_size=-16000", nullptr, nullptr, nullptr);
    // WAL lets a long log query and the log writer's inserts overlap; NORMAL sync is the
    // usual partner of WAL (a committed row survives a crash of the program).
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &message) != SQLITE_OK) {
        SetError(error, QString::fromUtf8(message ? message : sqlite3_errmsg(db)));
        sqlite3_free(message);
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = path;
    return true;
}

void Database::Close() {
    std::lock_guard lock(m_mutex);
    ForgetPreparedStatements();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

bool Database::IsOpen() const { return m_db != nullptr; }

bool Database::IsReadOnly() const { return m_db != nullptr && sqlite3_db_readonly(m_db, "main") == 1; }

QString Database::Path() const { return m_path; }

bool Database::Run(const QString& sql, const DbParams& params, QString* error,
                   const std::function<void(const DbStatement&)>& onRow, QStringList* columns) {
    if (!m_db) {
        SetError(error, QStringLiteral("The configuration database is not open"));
        return false;
    }
    DbStatement* statement = PreparedStatement(sql, error);
    if (!statement) return false;
    // However the run ends, the statement lets go of its lock and values before it waits for the next.
    const std::unique_ptr<DbStatement, void (*)(DbStatement*)> resetAfterRun(statement, [](DbStatement* s) { s->Reset(); });
    if (!statement->Bind(params, error)) return false;
    int rc = statement->Step();
    // Named after the first step: a kept statement whose tables changed is prepared again there,
    // and "select *" then has the columns of today's table.
    if (columns) *columns = statement->ColumnNames();
    for (; rc == SQLITE_ROW; rc = statement->Step())
        if (onRow) onRow(*statement);
    if (rc != SQLITE_DONE) {
        SetError(error, statement->ErrorText());
        return false;
    }
    return true;
}

DbStatement* Database::PreparedStatement(const QString& sql, QString* error) {
    const auto kept = m_prepared.find(sql);
    if (kept != m_prepared.end()) return kept->second.get();
    auto statement = std::make_unique<DbStatement>(m_db);
    if (!statement->Prepare(sql, error, true)) return nullptr;
    if (m_prepared.size() >= kMostPreparedStatements) ForgetPreparedStatements();
    return m_prepared.emplace(sql, std::move(statement)).first->second.get();
}

void Database::ForgetPreparedStatements() { m_prepared.clear(); }

bool Database::Execute(const QString& sql, const DbParams& params, QString* error,
                       qint64* lastInsertId, int* changedRows) {
    std::lock_guard lock(m_mutex);
    if (!Run(sql, params, error, nullptr)) return false;
    if (lastInsertId) *lastInsertId = sqlite3_last_insert_rowid(m_db);
    if (changedRows) *changedRows = sqlite3_changes(m_db);
    return true;
}

bool Database::Query(const QString& sql, const DbParams& params, Recordset* result, QString* error) {
    std::lock_guard lock(m_mutex);
    QVariantList values;  // all rows in one list: one allocation per growth, not per row
    QStringList columns;
    const bool ok = Run(
        sql, params, error, [&values](const DbStatement& statement) { statement.AppendRowValues(&values); }, &columns);
    if (!ok) return false;
    if (result) *result = Recordset(columns, std::move(values));
    return true;
}

bool Database::CountRows(const QString& sql, const DbParams& params, int* count, QString* error) {
    std::lock_guard lock(m_mutex);
    *count = 0;
    return Run(sql, params, error, [count](const DbStatement&) { ++*count; });
}
