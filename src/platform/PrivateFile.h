#pragma once
// The configuration database and every copy of it hold the device logins and the users' password
// hashes: such a file is readable by the program's user alone (mode 0600), whatever the umask,
// and a folder that holds only such files is 0700.
#include <QtCore/QString>

// Creates the file, which must not exist yet, with mode 0600. On failure error (when given)
// names the file and the system's reason.
bool CreatePrivateFile(const QString& path, QString* error = nullptr);

// Gives an existing file mode 0600 or a folder mode 0700; false when the mode could not be set.
// A link is never followed: the mode of a link's target stays as it was, and the result is false.
bool MakeFilePrivate(const QString& path);
bool MakeFolderPrivate(const QString& path);
// Adds read, write and search for the owner to the entry itself, keeping its other bits; a link is
// left alone (false).
bool GiveOwnerFullRights(const QString& path);

// Copies source to target, which must not exist yet, as a file of mode 0600 from its first byte.
// A copy cut short is removed again.
bool CopyFilePrivately(const QString& source, const QString& target);
