#include "shell/startup/LanguageDatabase.h"

#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "platform/AtomicFile.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString Quoted(const QString& name) { return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"'; }

// The values of a query that selects one column.
bool ReadColumn(Database& db, const QString& sql, const QVariantList& params, QStringList* values, QString* error) {
    Recordset rows;
    if (!db.Query(sql, params, &rows, error)) return false;
    for (const QVariant& value : rows.Values()) values->append(value.toString());
    return true;
}

// The columns of `table` that both databases have, in the new database's order: a database
// built by an older script may lack a column the new one has.
bool SharedColumns(Database& db, const QString& table, QStringList* shared, QString* error) {
    QStringList fresh, previous;
    if (!ReadColumn(db, QStringLiteral("select name from pragma_table_info(?, 'main')"), {table}, &fresh, error) ||
        !ReadColumn(db, QStringLiteral("select name from pragma_table_info(?, 'previous')"), {table}, &previous, error))
        return false;
    for (const QString& column : fresh)
        if (previous.contains(column, Qt::CaseInsensitive)) shared->append(Quoted(column));
    return true;
}

bool CopyTable(Database& db, const QString& table, QString* error) {
    int shipped = 0;
    if (!db.CountRows(QStringLiteral("select 1 from main.%1").arg(Quoted(table)), {}, &shipped, error)) return false;
    if (shipped > 0) return true;  // the new language's own rows
    QStringList columns;
    if (!SharedColumns(db, table, &columns, error)) return false;
    if (columns.isEmpty()) return true;  // a table the old database did not have
    const QString list = columns.join(',');
    return db.Execute(QStringLiteral("insert into main.%1 (%2) select %2 from previous.%1").arg(Quoted(table), list), {},
                      error);
}

// All tables in one transaction: the new database gets every carried row or none.
bool CarryOperatorRows(const QString& freshPath, const QString& oldPath, QString* error) {
    Database db;
    if (!db.Open(freshPath, error)) return false;
    if (!db.Execute(QStringLiteral("attach database ? as previous"), {oldPath}, error)) return false;
    QStringList tables;
    if (!ReadColumn(db,
                    QStringLiteral("select name from main.sqlite_master where type = 'table' and name not like 'sqlite_%'"),
                    {}, &tables, error) ||
        !db.Execute(QStringLiteral("begin"), {}, error))
        return false;
    for (const QString& table : tables) {
        if (!CopyTable(db, table, error)) {
            db.Execute(QStringLiteral("rollback"), {}, nullptr);
            return false;
        }
    }
    if (db.Execute(QStringLiteral("commit"), {}, error)) {
        db.Execute(QStringLiteral("detach database previous"), {}, nullptr);
        return true;
    }
    db.Execute(QStringLiteral("rollback"), {}, nullptr);
    return false;
}

QString SystemError(const QString& path) { return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

QString RebuildDatabaseInLanguage(const QString& path, const QString& scriptPath, const QString& firstLocalIPv4,
                                  QString* error) {
    const QString fresh = path + QStringLiteral(".language");
    RemoveConfigDatabase(fresh);  // what a crash in an earlier change left
    if (BuildConfigDatabase(fresh, scriptPath, firstLocalIPv4) != ConfigDbBuild::Created) {
        *error = QStringLiteral("The database of the new language could not be built from %1.").arg(scriptPath);
        RemoveConfigDatabase(fresh);
        return {};
    }
    if (!CarryOperatorRows(fresh, path, error)) {
        RemoveConfigDatabase(fresh);
        return {};
    }
    // A second name for the old file, then one rename over it: at every moment the program
    // folder holds a whole database with the users in it.
    const QString backup = DatedSiblingName(path);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0) {
        *error = SystemError(backup);
        RemoveConfigDatabase(fresh);
        return {};
    }
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = SystemError(path);
        RemoveConfigDatabase(fresh);
        QFile::remove(backup);
        return {};
    }
    return backup;
}
