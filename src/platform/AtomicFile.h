#pragma once
// Files are replaced as a whole: the new bytes go to a file beside the old one, are written out
// with a count, synced to the disk and their length checked, and only then take its name. A
// crash, a full disk or a failed write midway leaves the old file exactly as it was, and no cut
// copy anywhere. A file that cannot be read is not thrown away either: it is kept beside under a
// dated name, so the program can go on with its defaults.
#include <QtCore/QByteArray>
#include <QtCore/QString>

// OwnerOnly: the file is mode 0600 whatever the umask or its earlier mode (it holds logins).
enum class FileReaders { AsBefore, OwnerOnly };

// True once the file holds exactly these bytes; on failure the old file is untouched and error
// (when given) says why. AsBefore keeps an existing file's mode.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileReaders readers = FileReaders::AsBefore);

// A file made for the operator (a captured picture, a map's copy of its picture): the bytes reach
// the disk whole under path, or path stays as it was and nothing else is left behind. path is a
// name the caller claimed (ClaimFreeFileName, still empty) or one no file has: an operator's file
// of that name is never replaced. Returns 0 once the file is whole on disk, else the system's
// error number (ENOSPC: the disk is full; ENOENT: the folder is missing; EROFS ...), which
// FileFaultOf sorts for the operator's words. Call only once the file may be named.
int WriteOperatorFile(const QString& path, const QByteArray& bytes);

// For a file written in pieces as they arrive (a download): every byte to fd, or the system's
// error number that stopped them (a write taking only part of them is followed by one that says
// why).
int WriteAllTo(int fd, const char* data, qint64 size);
// The file's bytes on the disk itself, exactly size of them: 0, or the error (EIO: another length).
int SyncWithLength(int fd, qint64 size);

// Copies source to target, a name no file has yet: every byte synced to the disk and the length
// checked, so target is whole once named. Returns 0, or the system's error number with nothing
// left under target.
int CopyFileSynced(const QString& source, const QString& target);
// Renames from over to and syncs their folder, so the new name outlives a power cut: 0, or the
// system's error number with both names as they were.
int RenameSynced(const QString& from, const QString& to);

// What went wrong with a file, as the operator is told it.
enum class FileFault { None, DiskFull, FolderMissing, ReadOnly, NotPermitted, Other };
FileFault FileFaultOf(int error);

// The system's own words for an error number, for the cases FileFaultOf calls Other.
QString SystemErrorText(int error);

// "<folder>/<name>_<yyyy-MM-dd_HHmmss>[_<n>].<suffix>": a name beside the file that no other
// file has yet ("Systemcfg.xml" -> "Systemcfg_2026-05-01_120000.xml").
QString DatedSiblingName(const QString& path);

// Renames an unreadable file to its dated sibling name and traces it; returns the new path, or an
// empty text when the file could not be moved.
QString SetAsideUnreadableFile(const QString& path, const QString& reason);
