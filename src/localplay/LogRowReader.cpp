#include "localplay/LogRowReader.h"

#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbStatement.h"
#include "foundation/EventTextTable.h"

#include <sqlite3.h>

LogRowReader::LogRowReader(QObject* parent) : QObject(parent) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &LogRowReader::ReadBatch);
}

LogRowReader::~LogRowReader() { Stop(); }

bool LogRowReader::Start(const LogQueryStatement& statement, QString* error) {
    Stop();
    Database& db = Database::Shared();
    std::lock_guard lock(db.Mutex());
    auto prepared = std::make_unique<DbStatement>(db.Handle());
    if (!db.IsOpen() || !prepared->Prepare(statement.sql, error) || !prepared->Bind(statement.params, error))
        return false;
    const QStringList columns = prepared->ColumnNames();
    m_timeAt = columns.indexOf(statement.timeColumn);
    m_userAt = columns.indexOf(QStringLiteral("UserName"));
    m_kindAt = columns.indexOf(statement.kindColumn);
    m_detailAt = columns.indexOf(QStringLiteral("DETAIL"));
    m_statement = std::move(prepared);
    m_rows = 0;
    m_timer.start();
    return true;
}

void LogRowReader::Stop() {
    m_timer.stop();
    if (!m_statement) return;
    std::lock_guard lock(Database::Shared().Mutex());
    m_statement.reset();
}

void LogRowReader::ReadToEnd() {
    while (m_statement) ReadBatch();
}

QString LogRowReader::KindText(int code) {
    auto found = m_kindTexts.find(code);
    if (found != m_kindTexts.end()) return found->second;
    std::string text;
    g_EventTextTable.GetText(code, text);  // an unknown code leaves the cell empty
    return m_kindTexts[code] = QString::fromStdString(text);
}

void LogRowReader::ReadBatch() {
    if (!m_statement) return;
    std::vector<LogRow> batch;
    batch.reserve(kBatchRows);
    QString error;
    bool done = false;
    {
        std::lock_guard lock(Database::Shared().Mutex());
        QVariantList values;
        while (int(batch.size()) < kBatchRows) {
            const int step = m_statement->Step();
            if (step == SQLITE_DONE) {
                done = true;
                break;
            }
            if (step != SQLITE_ROW) {
                error = m_statement->ErrorText();
                done = true;
                break;
            }
            values.clear();
            m_statement->AppendRowValues(&values);
            const auto at = [&values](int i) { return i >= 0 && i < values.size() ? VariantToString(values[i]) : QString(); };
            batch.push_back({at(m_timeAt), at(m_userAt), KindText(LeadingInt(at(m_kindAt))), at(m_detailAt)});
        }
        if (done) m_statement.reset();
    }
    m_rows += int(batch.size());
    if (!batch.empty() && onRows) onRows(std::move(batch));
    if (done) {
        m_timer.stop();
        if (onDone) onDone(m_rows, error);
    }
}
