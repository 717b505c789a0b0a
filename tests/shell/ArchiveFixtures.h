#pragma once
// Archives made for the tests with libzip itself, including ones no honest packer writes.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <vector>

struct ArchiveEntry {
    QString name;
    QByteArray data;
    bool folder = false;
    unsigned unixMode = 0;  // file type and permissions; 0 leaves libzip's default
    bool stored = false;    // not compressed, so its bytes can be found and changed
};

// Writes the entries to path; false when libzip refuses.
bool WriteArchive(const QString& path, const std::vector<ArchiveEntry>& entries);

// An archive of one deflated entry `name` that unpacks to `size` zero bytes (below 4 GiB), written
// without ever holding those bytes: its data is made by hand, about 13 bits for every 258 bytes.
// Its checksum is left 0, as a bomb's maker need not care: it is refused before it is checked.
bool WriteZerosArchive(const QString& path, const QString& name, quint32 size);

// Replaces every occurrence of `from` by `to` (same length) in the file's bytes.
bool PatchFile(const QString& path, const QByteArray& from, const QByteArray& to);

// The entry names `unzip -Z1` lists, in order (an independent reader of the archive).
QStringList UnzipListing(const QString& archivePath);
// One entry's bytes as `unzip -p` reads them.
QByteArray UnzipEntry(const QString& archivePath, const QString& name);
