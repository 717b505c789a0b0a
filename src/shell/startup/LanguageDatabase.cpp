#include "shell/startup/LanguageDatabase.h"

#include "foundation/Database.h"
#include "foundation/DbCreate.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFile.h"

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

// The columns of `table` that the new database and `other` both have, in the new database's
// order: a database built by an older script may lack a column the new one has.
bool SharedColumns(Database& db, const QString& table, QStringList* shared, QString* error,
                   const QString& other = QStringLiteral("previous")) {
    QStringList fresh, previous;
    if (!ReadColumn(db, QStringLiteral("select name from pragma_table_info(?, 'main')"), {table}, &fresh, error) ||
        !ReadColumn(db, QStringLiteral("select name from pragma_table_info(?, ?)"), {table, other}, &previous, error))
        return false;
    for (const QString& column : fresh)
        if (previous.contains(column, Qt::CaseInsensitive)) shared->append(Quoted(column));
    return true;
}

bool HasTable(Database& db, const QString& schema, const QString& table, bool* found, QString* error) {
    int rows = 0;
    if (!db.CountRows(QStringLiteral("select 1 from %1.sqlite_master where type = 'table' and name = ?").arg(schema),
                      {table}, &rows, error))
        return false;
    *found = rows > 0;
    return true;
}

// A value the operator never changed is the one the old language's script shipped: it takes the
// new language's word for it. Every other value stays as the operator left it.
bool TranslateUntouchedValues(Database& db, const QString& table, const QStringList& columns, QString* error) {
    const QString t = Quoted(table);
    for (const QString& column : columns) {
        const QString sql = QStringLiteral(
            "update main.%1 set %2 = (select n.%2 from temp.language_rows n where n.rid = main.%1.rowid) "
            "where rowid in (select rid from temp.language_rows) and rowid in (select rowid from shipped.%1) "
            "and %2 is (select s.%2 from shipped.%1 s where s.rowid = main.%1.rowid)");
        if (!db.Execute(sql.arg(t, column), {}, error)) return false;
    }
    return true;
}

// The table takes the old database's rows, matched by id: what the operator changed, added or
// deleted in a shipped table (schedules, plans, tour groups, server settings) is kept as well as
// what only the operator makes. A table the old database lacks keeps the new language's rows.
bool CarryTable(Database& db, const QString& table, bool withShipped, QString* error) {
    bool inPrevious = false;
    if (!HasTable(db, QStringLiteral("previous"), table, &inPrevious, error)) return false;
    if (!inPrevious) return true;
    QStringList columns;
    if (!SharedColumns(db, table, &columns, error)) return false;
    if (columns.isEmpty()) return true;
    bool inShipped = false;
    if (withShipped && !HasTable(db, QStringLiteral("shipped"), table, &inShipped, error)) return false;
    const QString t = Quoted(table);
    const QString list = columns.join(',');
    QStringList translated;
    if (inShipped && !SharedColumns(db, table, &translated, error, QStringLiteral("shipped"))) return false;
    return db.Execute(QStringLiteral("drop table if exists temp.language_rows"), {}, error) &&
           db.Execute(QStringLiteral("create temp table language_rows as select rowid as rid, * from main.%1").arg(t), {},
                      error) &&
           db.Execute(QStringLiteral("delete from main.%1").arg(t), {}, error) &&
           db.Execute(QStringLiteral("insert into main.%1 (%2) select %2 from previous.%1").arg(t, list), {}, error) &&
           (!inShipped || TranslateUntouchedValues(db, table, translated, error)) &&
           db.Execute(QStringLiteral("drop table temp.language_rows"), {}, error);
}

// The next new id of each table goes on from where the old database was, so an id the operator
// deleted is not handed out again.
bool CarrySequences(Database& db, QString* error) {
    bool previousHasThem = false, freshHasThem = false;
    if (!HasTable(db, QStringLiteral("previous"), QStringLiteral("sqlite_sequence"), &previousHasThem, error) ||
        !HasTable(db, QStringLiteral("main"), QStringLiteral("sqlite_sequence"), &freshHasThem, error))
        return false;
    if (!previousHasThem || !freshHasThem) return true;
    return db.Execute(QStringLiteral("delete from main.sqlite_sequence where name in (select name from "
                                     "previous.sqlite_sequence)"),
                      {}, error) &&
           db.Execute(QStringLiteral("insert into main.sqlite_sequence (name, seq) select name, seq from "
                                     "previous.sqlite_sequence where name in (select name from main.sqlite_master "
                                     "where type = 'table')"),
                      {}, error);
}

bool CarryAllTables(Database& db, bool withShipped, QString* error) {
    QStringList tables;
    if (!ReadColumn(db,
                    QStringLiteral("select name from main.sqlite_master where type = 'table' and name not like 'sqlite_%'"),
                    {}, &tables, error))
        return false;
    for (const QString& table : tables)
        if (!CarryTable(db, table, withShipped, error)) return false;
    return CarrySequences(db, error);
}

// All tables in one transaction: the new database gets every carried row or none. shippedPath,
// when not empty, is a database as the old language's script built it.
bool CarryOperatorRows(const QString& freshPath, const QString& oldPath, const QString& shippedPath, QString* error) {
    Database db;
    if (!db.Open(freshPath, error)) return false;
    if (!db.Execute(QStringLiteral("attach database ? as previous"), {oldPath}, error)) return false;
    const bool withShipped = !shippedPath.isEmpty();
    if (withShipped && !db.Execute(QStringLiteral("attach database ? as shipped"), {shippedPath}, error)) return false;
    if (!db.Execute(QStringLiteral("begin"), {}, error)) return false;
    if (CarryAllTables(db, withShipped, error) && db.Execute(QStringLiteral("commit"), {}, error)) {
        db.Execute(QStringLiteral("detach database previous"), {}, nullptr);
        if (withShipped) db.Execute(QStringLiteral("detach database shipped"), {}, nullptr);
        return true;
    }
    db.Execute(QStringLiteral("rollback"), {}, nullptr);
    return false;
}

// The database the old language's script ships, to tell a value the operator never changed from
// one they did. Empty when it cannot be built: then every value is kept as it stands.
QString BuildShippedReference(const QString& path, const QString& previousScriptPath, const QString& firstLocalIPv4) {
    const QString reference = path + QStringLiteral(".shipped");
    RemoveConfigDatabase(reference);
    if (previousScriptPath.isEmpty() ||
        BuildConfigDatabase(reference, previousScriptPath, firstLocalIPv4) != ConfigDbBuild::Created) {
        RemoveConfigDatabase(reference);
        return {};
    }
    return reference;
}

QString SystemError(const QString& path) { return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

QString RebuildDatabaseInLanguage(const QString& path, const QString& scriptPath, const QString& previousScriptPath,
                                  const QString& firstLocalIPv4, QString* error) {
    const QString fresh = path + QStringLiteral(".language");
    RemoveConfigDatabase(fresh);  // what a crash in an earlier change left
    if (BuildConfigDatabase(fresh, scriptPath, firstLocalIPv4) != ConfigDbBuild::Created) {
        *error = QStringLiteral("The database of the new language could not be built from %1.").arg(scriptPath);
        RemoveConfigDatabase(fresh);
        return {};
    }
    const QString shipped = BuildShippedReference(path, previousScriptPath, firstLocalIPv4);
    const bool carried = CarryOperatorRows(fresh, path, shipped, error);
    if (!shipped.isEmpty()) RemoveConfigDatabase(shipped);
    if (!carried) {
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
    // An old file a restore brought may be readable by others; the copy that stays is not.
    MakeFilePrivate(backup);
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = SystemError(path);
        RemoveConfigDatabase(fresh);
        QFile::remove(backup);
        return {};
    }
    return backup;
}
