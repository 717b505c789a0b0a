/*
 * Wraps one SQLite statement through its cycle: Prepare once, then Bind, Step until no row is
 * left, and Reset before the next Bind. Variants are mapped to SQLite's storage types on the way
 * in and back on the way out. Column values can be read only while Step has just returned a row.
 * Error texts come from the connection, so they must be fetched before another call on it replaces
 * them.
 */
#include "foundation/DbStatement.h"

#include <sqlite3.h>

namespace {

bool OnlyBlanks(const char* text) {
    for (; *text; ++text)
        if (!QChar::isSpace(static_cast<unsigned char>(*text))) return false;
    return true;
}

// The index counts from 1, as SQLite numbers its parameters. Types without a case of their own,
// strings among them, are bound as their text.
int BindOne(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone when this
        // function returns, long before the statement is stepped.
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

}  // namespace

DbStatement::~DbStatement() { sqlite3_finalize(m_stmt); }

bool DbStatement::Prepare(const QString& sql, QString* error, bool kept) {
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const unsigned flags = kept ? SQLITE_PREPARE_PERSISTENT : 0;
    // The length includes the terminating zero, which spares SQLite a copy of the text. On failure
    // SQLite sets m_stmt to null, and finalizing null does nothing.
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()) + 1, flags, &m_stmt, &tail) != SQLITE_OK) {
        if (error) *error = ErrorText();
        return false;
    }
    // Blank text or a lone comment compiles without error but yields no statement.
    if (!m_stmt) {
        if (error) *error = QStringLiteral("The statement is empty");
        return false;
    }
    // SQLite compiles just the first statement and points tail behind it. "select 1; " passes,
    // while "select 1; select 2" is refused instead of silently losing its second half. A comment
    // after the semicolon is refused too.
    if (tail && !OnlyBlanks(tail)) {
        if (error) *error = QStringLiteral("Only one statement may be run at a time");
        return false;
    }
    return true;
}

bool DbStatement::Bind(const QVariantList& params, QString* error) {
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // SQLite would run unfilled marks as null, so a short list has to be caught here.
    if (expected != params.size()) {
        if (error)
            *error = QStringLiteral("The statement takes %1 values but %2 were given").arg(expected).arg(params.size());
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (BindOne(m_stmt, i + 1, params.at(i)) != SQLITE_OK) {
            if (error) *error = ErrorText();
            return false;
        }
    }
    return true;
}

// Resetting ends the run and its hold on the database but keeps the bound values, so these are
// cleared separately; otherwise a kept statement would hold on to large texts or blobs.
void DbStatement::Reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int DbStatement::Step() { return sqlite3_step(m_stmt); }

QStringList DbStatement::ColumnNames() const {
    QStringList names;
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i) names.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
    return names;
}

// Rows are laid end to end without separators: with 3 columns, the second row starts at index 3.
// Every column must therefore append exactly one value, null included.
void DbStatement::AppendRowValues(QVariantList* out) const {
    QVariantList& values = *out;
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        // The type is asked per value, since one SQLite column may hold different types in
        // different rows.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            values.append(QVariant(qlonglong(sqlite3_column_int64(m_stmt, i))));
            break;
        case SQLITE_FLOAT:
            values.append(QVariant(sqlite3_column_double(m_stmt, i)));
            break;
        case SQLITE_TEXT:
            values.append(QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                                     sqlite3_column_bytes(m_stmt, i))));
            break;
        case SQLITE_BLOB:
            values.append(QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                              sqlite3_column_bytes(m_stmt, i))));
            break;
        // SQL null becomes an invalid variant, which keeps it distinct from empty text and from 0.
        default:
            values.append(QVariant());
        }
    }
}

QString DbStatement::ErrorText() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
