#pragma once
// Splitting and running the per-language database scripts: UTF-16LE text whose first
// unit is the byte-order mark, statements ended by a terminator character.
#include <QtCore/QByteArray>
#include <QtCore/QStringList>

// The statements of a script text (without its byte-order mark), in order. Each is the
// text up to, not including, its terminator; text after the last terminator is not a
// statement. Two comment characters in a row begin a comment that ends at the next
// comment character; a terminator inside it ends nothing, and the whole comment reads
// as one space.
QStringList SplitSqlScript(const QString& text, QChar terminator, QChar commentChar);

// A script file's bytes as text: UTF-16LE, the first unit (the byte-order mark) skipped.
QString DecodeSqlScript(const QByteArray& bytes);

// Runs the script file into the database file in one transaction over a private
// connection. True when the script held at least one statement and all of them ran.
// A missing script gives false silently; a failing statement reports its error and then
// "Create db failed", and leaves the database as it was before the script.
bool RunSqlScript(const QString& databasePath, const QString& scriptPath, QChar terminator = QLatin1Char(';'),
                  QChar commentChar = QLatin1Char('-'));
