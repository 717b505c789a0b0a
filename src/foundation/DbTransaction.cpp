#include "foundation/DbTransaction.h"

#include "foundation/Database.h"
#include "foundation/DbErrorReport.h"

#include <sqlite3.h>

DbTransaction::DbTransaction(Database& db) : m_db(db), m_lock(db.Mutex()) {
    // This thread holds the lock, so an open transaction is its own: join it.
    if (m_db.Handle() && !sqlite3_get_autocommit(m_db.Handle())) {
        m_joined = true;
        return;
    }
    HoldDatabaseErrorReports();
    QString error;
    m_active = m_db.Execute(QStringLiteral("begin immediate"), {}, &error);
    if (!m_active) {
        ReportDatabaseError(error);
        Finish();
    }
}

DbTransaction::~DbTransaction() {
    if (m_active) m_db.Execute(QStringLiteral("rollback"), {}, nullptr);
    Finish();
}

bool DbTransaction::Commit() {
    if (m_joined) return true;  // the outer transaction commits
    if (!m_active) return false;
    QString error;
    const bool committed = m_db.Execute(QStringLiteral("commit"), {}, &error);
    if (!committed) {
        ReportDatabaseError(error);
        m_db.Execute(QStringLiteral("rollback"), {}, nullptr);
    }
    m_active = false;
    Finish();
    return committed;
}

void DbTransaction::Finish() {
    if (m_joined || !m_lock.owns_lock()) return;
    m_lock.unlock();
    ReleaseDatabaseErrorReports();  // only now, with the connection free again
}
