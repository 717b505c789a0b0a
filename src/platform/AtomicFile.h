#pragma once
// Files the program owns are replaced as a whole: the new bytes go to a file beside the old one,
// are flushed, and only then take its name. A crash, a full disk or a failed write midway leaves
// the old file exactly as it was. A file that cannot be read is not thrown away either: it is
// kept beside under a dated name, so the program can go on with its defaults.
#include <QtCore/QByteArray>
#include <QtCore/QString>

// OwnerOnly: the file is mode 0600 whatever the umask or its earlier mode (it holds logins).
enum class FileReaders { AsBefore, OwnerOnly };

// True once the file holds exactly these bytes; on failure the old file is untouched and error
// (when given) says why. AsBefore keeps an existing file's mode.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileReaders readers = FileReaders::AsBefore);

// "<folder>/<name>_<yyyy-MM-dd_HHmmss>[_<n>].<suffix>": a name beside the file that no other
// file has yet ("Systemcfg.xml" -> "Systemcfg_2026-05-01_120000.xml").
QString DatedSiblingName(const QString& path);

// Renames an unreadable file to its dated sibling name and traces it; returns the new path, or an
// empty text when the file could not be moved.
QString SetAsideUnreadableFile(const QString& path, const QString& reason);
