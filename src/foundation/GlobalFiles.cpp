// The file, folder and drive functions of the global utility module.
#include "foundation/global.h"

#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/FilesInUse.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <climits>
#include <cstring>

namespace {

// What a folder clean-up may do beyond deleting.
enum class Permissions { Keep, MakeWritable };

// Deletes the folder's contents depth first. Returns true when the folder is empty afterwards.
bool removeContents(const QString& folder, Permissions permissions) {
    // A folder given as a link is someone else's: neither its mode nor its files are ours.
    if (QFileInfo(folder).isSymLink()) return false;
    QDir dir(folder);
    if (permissions == Permissions::MakeWritable)
        GiveOwnerFullRights(folder);
    if (!dir.exists()) return false;
    bool empty = true;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink()) {
            const bool subEmpty = removeContents(path, permissions);
            if (subEmpty && dir.rmdir(entry.fileName())) {
                VTRACE("DiskServer::CleanupDirectory[%s]\n", qPrintable(path));
                continue;
            }
            empty = false;
        } else if (IsFileInUse(path)) {
            VTRACE("CleanupDirectory: %s is being written, kept\n", qPrintable(path));
            empty = false;
        } else if (QFile::remove(path)) {
            VTRACE("DiskServer::CleanupDirectory<%s>\n", qPrintable(path));
        } else {
            VTRACE("CleanupDirectory: cannot delete %s\n", qPrintable(path));
            empty = false;
        }
    }
    return empty;
}

uint32_t readLe32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

bool GetFixedDrives(QStringList& roots) {
    roots = GetMappedDriveRoots();
    return !roots.isEmpty();
}

void CreateAllDirectories(const QString& path) {
    const QString native = ToNativePath(path);
    const int lastSeparator = native.lastIndexOf('/');
    if (lastSeparator <= 0) return;
    const QString folder = native.left(lastSeparator + 1);
    VTRACE("strTemp=%s\n", qPrintable(folder));
    QDir().mkpath(folder);
}

bool CreateDirectoryPath(const std::string& path) {
    const QString native = ToNativePath(AnsiToWide(path));
    if (native.isEmpty()) return false;
    return QDir().mkpath(native);
}

bool DirectoryExists(const std::string& path) {
    const QString native = ToNativePath(AnsiToWide(path));
    return !native.isEmpty() && QFileInfo(native).isDir();
}

void CleanupDirectory(const QString& folder) {
    const QString native = ToNativePath(folder);
    if (native.isEmpty()) return;
    removeContents(native, Permissions::MakeWritable);
}

void DeleteDirectoryTree(const std::string& folder) {
    const QString native = ToNativePath(AnsiToWide(folder));
    if (native.isEmpty()) return;
    removeContents(native, Permissions::Keep);
}

int ParseDateFolderName(const QString& name) {
    if (name.size() != 10) return 0;
    // "2005_04_28" without its underscores, read by its leading digits.
    const QString digits = name.left(4) + name.mid(5, 2) + name.mid(8, 2);
    int value = 0;
    for (QChar c : digits) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool GetReocrdFileTotalTime(const QString& path, int& seconds) {
    seconds = 0;
    QFile file(ToNativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(1024);
    // The video stream header: "vids", then the scale 20 bytes on, the rate 24 bytes on and the
    // length in frames 32 bytes on; all of it must lie within the bytes read.
    const qsizetype at = head.indexOf("vids");
    if (at < 0 || at >= 1020 || at + 36 > head.size()) return false;
    const uint32_t scale = readLe32(head.constData() + at + 20);
    const uint32_t rate = readLe32(head.constData() + at + 24);
    const uint32_t frames = readLe32(head.constData() + at + 32);
    // Frames a second are rate / scale: the recorder writes scale 1,000,000, the download
    // converter scale 40,000 with rate 1,000,000. A header without a scale is read with the
    // recorder's; under one frame a second counts as 25.
    const uint64_t effectiveScale = scale != 0 ? scale : 1000000u;
    uint64_t total = 0;
    if (rate >= effectiveScale)
        total = uint64_t(frames) * effectiveScale / rate;
    else
        total = frames / 25u;
    seconds = static_cast<int>(std::min<uint64_t>(total, INT_MAX));
    return seconds != 0;
}
