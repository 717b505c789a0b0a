#pragma once
// One prepared statement, finalized when it goes out of scope. Refuses a text that holds
// more than one statement, so a value that slipped into the text cannot append another.
#include <QtCore/QStringList>
#include <QtCore/QVariant>

struct sqlite3;
struct sqlite3_stmt;

class DbStatement {
public:
    explicit DbStatement(sqlite3* db) : m_db(db) {}
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    // `kept` tells SQLite the statement is run many times (it then lives outside the small lookaside).
    bool Prepare(const QString& sql, QString* error, bool kept = false);
    // Ready for the next run: the last run ended (its read or write lock let go) and its values unbound.
    void Reset();
    bool Bind(const QVariantList& params, QString* error);
    int Step();  // an SQLITE_ result code
    QStringList ColumnNames() const;
    void AppendRowValues(QVariantList* values) const;
    QString ErrorText() const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
