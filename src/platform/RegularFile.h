#pragma once
// Files the program opens because a setting or a database row names them (alarm sounds): only a
// regular file is read, a link to one included. The open never waits: a FIFO, a device or a
// socket put in the file's place is refused at once instead of holding the reader (and a program
// that waits for it at exit) until some writer comes.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <optional>

// The whole file when it is a regular file of at most maxBytes; otherwise nothing, with *why
// saying what stands at the path (the system's words, or what kind of thing it is).
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* why);
