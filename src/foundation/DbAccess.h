#pragma once
// The helpers through which every part of the program reads and writes the configuration
// database. All of them use the shared connection (Database::Shared()). Values always go
// in as bound parameters ("?" in the text, values in order); table and column names are
// the program's own and are quoted here. A failure is reported through
// ReportDatabaseError (except where said) and shows in the result.
#include "foundation/Database.h"
#include "foundation/Recordset.h"

class QDateTime;

// Positioned on the first row; not open after a failure.
Recordset OpenRecordset(const QString& sql, const DbParams& params = {});

// True when the statement ran; false (nothing changed) after a failure.
bool ExecuteSQL(const QString& sql, const DbParams& params = {});

// Runs an INSERT and returns the id of the new row, read under the same lock; -1 on failure.
qint64 ExecuteInsert(const QString& sql, const DbParams& params = {});

// Number of rows the query returns; the rows counted so far (0) after a failure.
int GetRecordCount(const QString& sql, const DbParams& params = {});
int GetQueryRowCount(const QString& sql, const DbParams& params = {});
int GetTableRowCount(const QString& table);

// The field of the first row whose key column equals the key, as text; empty when no row
// matches or on failure (not reported).
QString GetFieldWhere(const QString& table, const QString& field, const QString& keyColumn, int keyValue);

// The field of the table's last row read as an integer; -1 when the table is empty, the
// field is null or the read fails (not reported). New code takes ids from ExecuteInsert.
int GetLastRowField(const QString& table, const QString& field);

// Every row whose key column equals matchValue (ignoring case) gets matchingValue in
// setColumn, every other row otherValue. One transaction: all rows or none.
bool SetColumnByMatch(const QString& table, const QString& keyColumn, const QString& setColumn,
                      const QVariant& otherValue, const QString& matchValue, const QVariant& matchingValue);

// A field value as text; the empty text for null.
QString VariantToString(const QVariant& value);
// A field value's text read as a leading decimal integer the way atoi does; 0 for null.
int VariantToInt(const QVariant& value);
// atoi on a text: leading blanks, an optional sign, then digits; 0 without digits.
int LeadingInt(const QString& text);

// A table or column name quoted for SQL, so any name stays a name.
QString QuoteIdentifier(const QString& name);

// The one text form of dates and times in the database: "YYYY-MM-DD HH:MM:SS".
QString DbTimeText(const QDateTime& time);
