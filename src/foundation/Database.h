#pragma once
// The one connection to the configuration database for the whole run. The UI thread,
// the log writer and the HTTP server's threads share it; one recursive mutex keeps
// their statements apart (a transaction holds it from begin to end).
#include "foundation/Recordset.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

class DbStatement;
struct sqlite3;

using DbParams = QVariantList;

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The connection every helper uses unless it is handed another one.
    static Database& Shared();

    // Opens an existing file (never creates one) in WAL mode with a busy timeout.
    // False with the reason in *error when the file cannot be opened.
    bool Open(const QString& path, QString* error = nullptr);
    void Close();
    bool IsOpen() const;
    // Open, but every write fails: the file, its folder or its file system refuses writing.
    bool IsReadOnly() const;
    QString Path() const;

    // Runs one statement with its values bound in order to the "?" marks.
    // lastInsertId receives the id of a row the statement inserted, read under the same lock.
    bool Execute(const QString& sql, const DbParams& params, QString* error,
                 qint64* lastInsertId = nullptr, int* changedRows = nullptr);

    // Runs one query and collects all its rows into an open recordset.
    bool Query(const QString& sql, const DbParams& params, Recordset* result, QString* error);

    // Counts the rows a query returns without keeping them.
    bool CountRows(const QString& sql, const DbParams& params, int* count, QString* error);

    std::recursive_mutex& Mutex() { return m_mutex; }
    sqlite3* Handle() { return m_db; }

private:
    // Prepares, binds and steps one statement, handing each row to onRow (which may be empty).
    bool Run(const QString& sql, const DbParams& params, QString* error,
             const std::function<void(const DbStatement&)>& onRow, QStringList* columns = nullptr);
    // The prepared statement for the text, kept for the next run; null when it cannot be prepared.
    DbStatement* PreparedStatement(const QString& sql, QString* error);
    void ForgetPreparedStatements();

    std::recursive_mutex m_mutex;
    // The program runs the same few statements again and again (an Alarm or Log row for every
    // event): each text is parsed once per connection, not once per run.
    std::unordered_map<QString, std::unique_ptr<DbStatement>> m_prepared;
    sqlite3* m_db = nullptr;
    QString m_path;
};
