#pragma once
// Statements that must hold together: holds the connection's lock from begin to end and
// rolls back unless Commit() succeeded. Helpers called inside it join it.
#include <mutex>

class Database;

class DbTransaction {
public:
    explicit DbTransaction(Database& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    bool IsActive() const { return m_active || m_joined; }
    bool Commit();  // reports and rolls back on failure; the transaction is over either way

private:
    void Finish();  // unlocks, then makes the reports held meanwhile

    Database& m_db;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_active = false;
    bool m_joined = false;
};
