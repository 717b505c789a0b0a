#include "config/ConfigDatabaseImport.h"

#include "foundation/SqlScript.h"
#include "platform/PrivateFile.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace configbackup {

namespace {

// One connection, closed on every way out.
class Connection {
public:
    ~Connection() { sqlite3_close(m_db); }
    bool Open(const QByteArray& name, int flags) { return sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) == SQLITE_OK; }
    sqlite3* Get() const { return m_db; }
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    sqlite3_stmt* Get() const { return m_statement; }
    explicit operator bool() const { return m_statement != nullptr; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

struct Column {
    QString name;
    bool integer = false;
    bool key = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
};

bool Fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

QString Quoted(const QString& name) { return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"'; }

QString Text(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

bool Exec(sqlite3* db, const QString& sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// Only the script's CREATE statements: the shipped rows would be replaced by the import anyway.
bool CreateSchema(sqlite3* target, const QString& scriptPath, QString* why) {
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) return Fail(why, QStringLiteral("the script %1 cannot be read").arg(scriptPath));
    int created = 0;
    for (const QString& statement : SplitSqlScript(DecodeSqlScript(script.readAll()), ';', '-')) {
        if (!statement.trimmed().startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive)) continue;
        QString error;
        if (!Exec(target, statement, &error)) return Fail(why, QStringLiteral("the script %1: %2").arg(scriptPath, error));
        ++created;
    }
    return created > 0 || Fail(why, QStringLiteral("the script %1 creates no table").arg(scriptPath));
}

std::vector<Table> ProgramTables(sqlite3* target) {
    std::vector<Table> tables;
    Statement names(target, QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                                           "'sqlite_%' order by name"));
    while (names && sqlite3_step(names.Get()) == SQLITE_ROW) tables.push_back({Text(names.Get(), 0), {}});
    for (Table& table : tables) {
        Statement info(target, QStringLiteral("select name, upper(type), pk from pragma_table_info(?)"));
        const QByteArray name = table.name.toUtf8();
        sqlite3_bind_text(info.Get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (info && sqlite3_step(info.Get()) == SQLITE_ROW)
            table.columns.push_back({Text(info.Get(), 0), Text(info.Get(), 1) == QLatin1String("INTEGER"),
                                     sqlite3_column_int(info.Get(), 2) > 0});
    }
    return tables;
}

// The imported object of that name is an ordinary table: not a view, a virtual table or missing.
bool IsPlainTable(sqlite3* source, const QString& table) {
    Statement kind(source, QStringLiteral("select type, sql from sqlite_master where name = ? collate nocase"));
    if (!kind) return false;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(kind.Get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    int tables = 0, others = 0;
    while (sqlite3_step(kind.Get()) == SQLITE_ROW) {
        const bool plain = Text(kind.Get(), 0) == QLatin1String("table") &&
                           !Text(kind.Get(), 1).simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
        ++(plain ? tables : others);
    }
    return tables == 1 && others == 0;
}

// How far the copy is, for the progress box of a large database.
struct CopyProgress {
    const std::function<bool(double)>* report = nullptr;
    qint64 total = 0;
    qint64 done = 0;
    // False when the operator cancelled.
    bool Step() {
        ++done;
        if (!*report || total <= 0 || done % 4096 != 0) return true;
        return (*report)(double(done) / double(total));
    }
};

// Counted no further than one row past the bound: a table of millions is refused at once.
bool RowsWithinLimit(sqlite3* source, const Table& table, QString* why, qint64* rows) {
    const int limit = RowLimitOf(table.name);
    Statement count(source, QStringLiteral("select count(*) from (select 1 from main.%1 limit ?)").arg(Quoted(table.name)));
    if (!count) return Fail(why, QStringLiteral("the table %1 cannot be read").arg(table.name));
    sqlite3_bind_int64(count.Get(), 1, sqlite3_int64(limit) + 1);
    if (sqlite3_step(count.Get()) != SQLITE_ROW) return Fail(why, QStringLiteral("the table %1 cannot be read").arg(table.name));
    *rows = sqlite3_column_int64(count.Get(), 0);
    if (*rows > limit) return Fail(why, QStringLiteral("the table %1 holds more than %2 rows").arg(table.name).arg(limit));
    return true;
}

// One value as the program reads it: an integer of 32 bits (a key from 1 on), or a text.
bool BindValue(sqlite3_stmt* from, int index, const Column& column, sqlite3_stmt* to, QString* problem) {
    const int type = sqlite3_column_type(from, index);
    if (type == SQLITE_NULL) return sqlite3_bind_null(to, index + 1) == SQLITE_OK;
    if (column.integer) {
        const sqlite3_int64 value = sqlite3_column_int64(from, index);
        const sqlite3_int64 lowest = column.key ? 1 : std::numeric_limits<std::int32_t>::min();
        if (type != SQLITE_INTEGER || value < lowest || value > std::numeric_limits<std::int32_t>::max()) {
            *problem = QStringLiteral("the column %1 holds %2, which is no %3")
                           .arg(column.name, Text(from, index).left(40),
                                column.key ? QStringLiteral("key") : QStringLiteral("32-bit number"));
            return false;
        }
        return sqlite3_bind_int64(to, index + 1, value) == SQLITE_OK;
    }
    if (type != SQLITE_TEXT && type != SQLITE_INTEGER) {
        *problem = QStringLiteral("the column %1 holds a value that is no text").arg(column.name);
        return false;
    }
    const int bytes = sqlite3_column_bytes(from, index);
    if (bytes > kMaxTextBytes) {
        *problem = QStringLiteral("the column %1 holds a text of %2 bytes").arg(column.name).arg(bytes);
        return false;
    }
    return sqlite3_bind_text(to, index + 1, reinterpret_cast<const char*>(sqlite3_column_text(from, index)), bytes,
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool CopyRows(sqlite3* source, sqlite3* target, const Table& table, CopyProgress& progress, QString* why) {
    QStringList names, marks;
    for (const Column& column : table.columns) {
        names << Quoted(column.name);
        marks << QStringLiteral("?");
    }
    Statement read(source, QStringLiteral("select %1 from main.%2").arg(names.join(','), Quoted(table.name)));
    if (!read) return Fail(why, QStringLiteral("the table %1 cannot be read: %2").arg(table.name, QString::fromUtf8(sqlite3_errmsg(source))));
    Statement write(target, QStringLiteral("insert into main.%1 (%2) values (%3)")
                                .arg(Quoted(table.name), names.join(','), marks.join(',')));
    if (!write) return Fail(why, QString::fromUtf8(sqlite3_errmsg(target)));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(read.Get())) == SQLITE_ROW) {
        QString problem;
        for (int i = 0; i < int(table.columns.size()); ++i)
            if (!BindValue(read.Get(), i, table.columns[size_t(i)], write.Get(), &problem))
                return Fail(why, QStringLiteral("the table %1: %2").arg(table.name, problem));
        if (sqlite3_step(write.Get()) != SQLITE_DONE) {
            const bool twice = sqlite3_extended_errcode(target) == SQLITE_CONSTRAINT_PRIMARYKEY;
            return Fail(why, twice ? QStringLiteral("the table %1 holds a key twice").arg(table.name)
                                   : QStringLiteral("the table %1 holds a row the program cannot take: %2")
                                         .arg(table.name, QString::fromUtf8(sqlite3_errmsg(target))));
        }
        sqlite3_reset(write.Get());
        sqlite3_clear_bindings(write.Get());
        if (!progress.Step()) return Fail(why, QStringLiteral("cancelled"));
    }
    return step == SQLITE_DONE ||
           Fail(why, QStringLiteral("the table %1 cannot be read: %2").arg(table.name, QString::fromUtf8(sqlite3_errmsg(source))));
}

// The next ids go on from where the imported database was, so a deleted id is not handed out
// again; a sequence that is no 32-bit number is left to the rows' own highest key.
void CarrySequences(sqlite3* source, sqlite3* target) {
    if (!IsPlainTable(source, QStringLiteral("sqlite_sequence"))) return;
    Statement read(source, QStringLiteral("select name, seq from main.sqlite_sequence where typeof(seq) = 'integer' "
                                          "and seq between 0 and 2147483647"));
    Statement write(target, QStringLiteral("update main.sqlite_sequence set seq = max(seq, ?2) where name = ?1"));
    while (read && write && sqlite3_step(read.Get()) == SQLITE_ROW) {
        sqlite3_bind_value(write.Get(), 1, sqlite3_column_value(read.Get(), 0));
        sqlite3_bind_int64(write.Get(), 2, sqlite3_column_int64(read.Get(), 1));
        sqlite3_step(write.Get());
        sqlite3_reset(write.Get());
    }
}

// Every area reaches the top (parent 0, or a parent that is not there, which ParentsArePresent
// refuses) within kMaxAreaDepth steps and never meets itself on the way. Walked without
// recursion, each area once.
bool AreasFormATree(sqlite3* target, QString* why) {
    QHash<int, int> parentOf;
    Statement rows(target, QStringLiteral("select AreaID, ParentAreaID from main.AreaMng"));
    while (rows && sqlite3_step(rows.Get()) == SQLITE_ROW)
        parentOf.insert(sqlite3_column_int(rows.Get(), 0), sqlite3_column_int(rows.Get(), 1));
    QHash<int, int> depthOf;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        std::vector<int> path;
        int area = it.key();
        int base = 0;  // the depth above the walk's last area
        while (true) {
            if (const auto known = depthOf.constFind(area); known != depthOf.cend()) {
                base = known.value();
                break;
            }
            if (!parentOf.contains(area)) break;  // the top, or a parent that is not there
            for (int seen : path)
                if (seen == area) return Fail(why, QStringLiteral("the table AreaMng holds areas that contain each other"));
            path.push_back(area);
            if (int(path.size()) > kMaxAreaDepth)
                return Fail(why, QStringLiteral("the table AreaMng nests areas deeper than %1").arg(kMaxAreaDepth));
            area = parentOf.value(area);
        }
        for (auto step = path.rbegin(); step != path.rend(); ++step) {
            depthOf.insert(*step, ++base);
            if (base > kMaxAreaDepth)
                return Fail(why, QStringLiteral("the table AreaMng nests areas deeper than %1").arg(kMaxAreaDepth));
        }
    }
    return true;
}

// A row the trees or the map panel reach only through its parent: a device through its area, a
// channel through its device, an area or a map through the one it is in (0 and -1 are the top), a
// map pin through its map. With the parent missing the row is never shown and cannot be edited or
// deleted, yet a device in it is still loaded and a pin still marks its channel as placed. A pin
// whose channel is gone is left: the map skips it and nothing else reads it.
struct ParentKey {
    const char* table;
    const char* column;
    const char* parentTable;
    const char* parentKey;
    const char* top;  // the value that means "at the top", or nullptr
};
constexpr ParentKey kParentKeys[] = {
    {"AreaMng", "ParentAreaID", "AreaMng", "AreaID", "0"}, {"DevMng", "AreaID", "AreaMng", "AreaID", nullptr},
    {"ChannelMng", "DevID", "DevMng", "DevID", nullptr},   {"MapMng", "ParentMapID", "MapMng", "MapID", "-1"},
    {"MapPinMng", "MapID", "MapMng", "MapID", nullptr},
};

bool ParentsArePresent(sqlite3* target, QString* why) {
    for (const ParentKey& link : kParentKeys) {
        const QString atTop = link.top ? QStringLiteral("c.%1 is not %2 and ").arg(link.column, link.top) : QString();
        Statement orphan(target, QStringLiteral("select c.%1 from main.%2 c where %3not exists "
                                                "(select 1 from main.%4 p where p.%5 = c.%1) limit 1")
                                     .arg(link.column, link.table, atTop, link.parentTable, link.parentKey));
        if (!orphan) return Fail(why, QStringLiteral("the table %1 cannot be read").arg(link.table));
        if (sqlite3_step(orphan.Get()) == SQLITE_ROW)
            return Fail(why, QStringLiteral("the table %1 names %2 %3, which the table %4 does not hold")
                                 .arg(QLatin1String(link.table), QLatin1String(link.column),
                                      sqlite3_column_type(orphan.Get(), 0) == SQLITE_NULL ? QStringLiteral("NULL")
                                                                                          : Text(orphan.Get(), 0),
                                      QLatin1String(link.parentTable)));
    }
    return true;
}

bool ImportInto(sqlite3* source, sqlite3* target, const QString& scriptPath, CopyProgress& progress, QString* why) {
    if (!CreateSchema(target, scriptPath, why)) return false;
    const std::vector<Table> tables = ProgramTables(target);
    // Every table is looked at before a row is copied: a bound is told without reading millions.
    for (const Table& table : tables) {
        if (!IsPlainTable(source, table.name)) return Fail(why, QStringLiteral("%1 is no plain table").arg(table.name));
        qint64 rows = 0;
        if (!RowsWithinLimit(source, table, why, &rows)) return false;
        progress.total += rows;
    }
    for (const Table& table : tables)
        if (!CopyRows(source, target, table, progress, why)) return false;
    CarrySequences(source, target);
    return AreasFormATree(target, why) && ParentsArePresent(target, why);
}

// Read only, as one unchanging file: no journal or log beside it is read or made, and nothing its
// schema names is trusted to run.
bool OpenSource(Connection& source, const QString& path) {
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    if (!source.Open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) return false;
    sqlite3_db_config(source.Get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(source.Get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return true;
}

}  // namespace

int RowLimitOf(const QString& table) {
    for (const TableRowLimit& limit : kTableRowLimits)
        if (table.compare(QLatin1String(limit.table), Qt::CaseInsensitive) == 0) return limit.rows;
    return kDefaultRowLimit;
}

bool ImportConfigurationDatabase(const QString& sourcePath, const QString& scriptPath, const QString& targetPath,
                                 QString* why, ImportFailure* failure, const std::function<bool(double)>& progress) {
    ImportFailure ignored;
    ImportFailure& side = failure ? *failure : ignored;
    side = ImportFailure::Refused;
    Connection source;
    if (!OpenSource(source, sourcePath)) return Fail(why, QStringLiteral("the database does not open"));
    QString error;
    side = ImportFailure::Target;
    if (!CreatePrivateFile(targetPath, &error)) return Fail(why, error);
    bool imported = false;
    {
        Connection target;
        if (target.Open(QFile::encodeName(targetPath), SQLITE_OPEN_READWRITE)) {
            QString reason;
            const bool begun = Exec(target.Get(), QStringLiteral("begin"), &reason);
            CopyProgress copying{&progress};
            const bool copied = begun && ImportInto(source.Get(), target.Get(), scriptPath, copying, &reason);
            imported = copied && Exec(target.Get(), QStringLiteral("commit"), &reason);
            // A refusal is the file's; a transaction that cannot begin or commit is the target's
            // (a full disk, a folder that takes no writes).
            if (begun && !copied) side = ImportFailure::Refused;
            if (!imported) {
                Exec(target.Get(), QStringLiteral("rollback"), nullptr);
                Fail(why, reason);
            }
        } else {
            Fail(why, target.Error());
        }
    }
    if (!imported)
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(targetPath + QLatin1String(suffix));
    if (imported) side = ImportFailure::None;
    return imported;
}

}  // namespace configbackup
