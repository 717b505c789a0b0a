/*
 * Runs a script file as one transaction on a SQLite database. RunSqlScript decodes the file,
 * splits it at the terminators and hands the statements to RunStatements, which wraps them in an
 * exclusive transaction on a ScriptConnection opened for this script alone. A failed open or
 * statement leaves its text in the connection, from where it is read for the report. The script is
 * read and split before the database is opened, so a script without statements does not touch it.
 */
#include "foundation/SqlScript.h"

#include "foundation/DbErrorReport.h"
#include "platform/Trace.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <sqlite3.h>

namespace {

// Index of the comment character that closes a comment opened at `start`, or the end.
qsizetype CommentEnd(const QString& text, qsizetype start, QChar commentChar) {
    // Searching starts behind the two opening characters, so they cannot close the comment
    // themselves: in "--x-y" the match is at 3 and reading resumes at 4.
    const qsizetype close = text.indexOf(commentChar, start + 2);
    return close < 0 ? text.size() : close + 1;
}

class ScriptConnection {
public:
    explicit ScriptConnection(const QString& path) {
        // Without the create flag a missing database file is an error rather than a new empty
        // database. SQLite may hand out a handle even when opening fails, so it is read for the
        // message and then closed.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open the database");
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~ScriptConnection() { sqlite3_close(m_db); }
    bool IsOpen() const { return m_db != nullptr; }
    QString Error() const { return m_error; }

    // Runs exactly one statement; an empty text is an error, as it is for any engine.
    bool Run(const QString& sql) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()) + 1, &stmt, &tail);
        if (rc != SQLITE_OK) return Fail();
        if (!stmt) return Fail(QStringLiteral("The statement is empty"));
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return Fail();
        // This test comes after the first statement has run; the failure makes RunStatements roll
        // that work back.
        if (tail && QByteArray(tail).trimmed().size() > 0) return Fail(QStringLiteral("More than one statement"));
        return true;
    }

private:
    bool Fail(const QString& text = QString()) {
        m_error = text.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(m_db)) : text;
        return false;
    }

    sqlite3* m_db = nullptr;
    QString m_error;
};

bool RunStatements(ScriptConnection& connection, const QStringList& statements) {
    if (!connection.Run(QStringLiteral("begin exclusive"))) return false;
    for (const QString& statement : statements) {
        VTRACE("Create Table[%s]", statement.toUtf8().constData());
        if (!connection.Run(statement)) {
            // Copied before the rollback, whose own failure would overwrite the stored text.
            const QString error = connection.Error();
            connection.Run(QStringLiteral("rollback"));
            ReportDatabaseError(error);
            return false;
        }
    }
    if (connection.Run(QStringLiteral("commit"))) return true;
    ReportDatabaseError(connection.Error());
    return false;
}

}  // namespace

QStringList SplitSqlScript(const QString& text, QChar terminator, QChar commentChar) {
    QStringList statements;
    QString current;
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text.at(i);
        if (unit == commentChar && i + 1 < text.size() && text.at(i + 1) == commentChar) {
            // The space keeps the words on both sides apart: "a--x-b" becomes "a b".
            current += QLatin1Char(' ');
            i = CommentEnd(text, i, commentChar);
        } else if (unit == terminator) {
            // Two terminators in a row append an empty statement, which Run refuses, so the whole
            // script fails.
            statements.append(current);
            current.clear();
            ++i;
        } else {
            current += unit;
            ++i;
        }
    }
    return statements;
}

QString DecodeSqlScript(const QByteArray& bytes) {
    // An odd byte at the end is dropped.
    const qsizetype units = bytes.size() / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 1; i < units; ++i)
        text += QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

bool RunSqlScript(const QString& databasePath, const QString& scriptPath, QChar terminator, QChar commentChar) {
    // A language without a script leaves the bare program folder as the path: no script.
    if (!QFileInfo(scriptPath).isFile()) return false;
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        ReportDatabaseError(script.errorString());
        return false;
    }
    const QStringList statements = SplitSqlScript(DecodeSqlScript(script.readAll()), terminator, commentChar);
    if (statements.isEmpty()) return false;
    ScriptConnection connection(databasePath);
    if (!connection.IsOpen()) {
        ReportDatabaseError(connection.Error());
        return false;
    }
    if (RunStatements(connection, statements)) return true;
    ReportDatabaseError(QStringLiteral("Create db failed"));
    return false;
}
