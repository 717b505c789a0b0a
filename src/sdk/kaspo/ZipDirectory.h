#pragma once
// A bounded reader of a ZIP file's central directory that checks the entry names as they are
// stored. The archive library reads a NUL inside a name as a blank, so a name that was written to
// hide its end behind a NUL would otherwise pass as a harmless one.
#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kaspo {

// The directory's raw names, or false with the reason: no end record, a directory that does not
// fit in the file or holds more than maxEntries entries, or a name with a NUL.
bool CheckRawEntryNames(const QString& archivePath, int maxEntries, QString* refusal);

// The same over the bytes of a whole file in memory.
bool CheckRawEntryNamesIn(const QByteArray& file, int maxEntries, QString* refusal);

}  // namespace kaspo
