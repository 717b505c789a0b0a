/*
 * Maps drive letters to folders, as read from Drives.ini in the program folder, and answers path,
 * presence and space questions through that map. The map is read on first use and kept in g_map
 * until the program folder changes or ReloadDriveMap clears the flag. Functions that need it
 * either take g_mapMutex and call currentMap, or go through DriveFolder, which locks for them. The
 * mutex is not recursive, so DriveFolder must not be called with it held.
 */
#include "platform/Drives.h"

#include "platform/MountTable.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <map>
#include <mutex>
#include <sys/statvfs.h>

namespace {

struct DriveMap {
    QString programDir;               // the folder the map was read for
    std::map<QChar, QString> folders; // letter (upper case) -> folder ending in "/"
};

std::mutex g_mapMutex;
DriveMap g_map;
bool g_loaded = false;

// cleanPath drops a trailing slash except on the root, so "/" must not get a second one.
QString withSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

DriveMap readDriveMap(const QString& programDir) {
    DriveMap map;
    map.programDir = programDir;
    QSettings ini(programDir + QStringLiteral("Drives.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Drives"));
    for (const QString& key : ini.childKeys()) {
        if (key.size() != 1 || !key[0].isLetter() || key[0].unicode() > 0x7f) continue;
        // QSettings reads a value with commas as a list; a folder name may hold commas.
        const QVariant value = ini.value(key);
        QString folder = (value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString()).trimmed();
        if (folder.isEmpty()) continue;
        // A relative folder is taken relative to the program folder, like every other file beside it.
        if (QDir::isRelativePath(folder)) folder = programDir + folder;
        map.folders[key[0].toUpper()] = withSlash(QDir::cleanPath(folder));
    }
    // C is mapped even with no ini file, since a missing one simply yields no keys.
    if (!map.folders.count(QChar('C'))) map.folders[QChar('C')] = programDir + QStringLiteral("C/");
    return map;
}

// The map for the current program folder; read again when tests move the program folder.
const DriveMap& currentMap() {
    // Call with g_mapMutex held and keep it while using the reference, as a later call may replace
    // g_map.
    const QString programDir = GetProgramDir();
    if (!g_loaded || g_map.programDir != programDir) {
        g_map = readDriveMap(programDir);
        g_loaded = true;
    }
    return g_map;
}

bool hasDriveLetter(const QString& path) {
    return path.size() >= 2 && path[1] == ':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

// The part after "X:" with "." and ".." resolved as on a drive: ".." at the root stays at the
// root, so a path on a letter never leaves the letter's folder.
QString belowDriveRoot(const QString& rest) {
    QStringList parts;
    for (const QString& part : rest.split('/')) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    QString joined = parts.join('/');
    if (!joined.isEmpty() && rest.endsWith('/')) joined += '/';
    return joined;
}

int64_t statDrive(QChar letter, bool freeSpace) {
    const QString folder = DriveFolder(letter);
    if (folder.isEmpty()) return -1;
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0) return -1;
    // f_bavail leaves out blocks reserved for root, so this is what an ordinary user can still
    // write.
    const uint64_t blocks = freeSpace ? info.f_bavail : info.f_blocks;
    return static_cast<int64_t>(blocks * info.f_frsize);
}

}  // namespace

// Returns a copy, so the result outlives the lock; an unmapped letter gives an empty text.
QString DriveFolder(QChar letter) {
    std::lock_guard lock(g_mapMutex);
    const auto& folders = currentMap().folders;
    const auto it = folders.find(letter.toUpper());
    return it == folders.end() ? QString() : it->second;
}

QString DriveRootWithFolder(const QString& root) {
    if (root.isEmpty()) return root;
    QString folder = DriveFolder(root.at(0));
    if (folder.isEmpty()) return root;
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return root + QStringLiteral("  ") + folder;
}

QStringList GetMappedDriveRoots() {
    std::lock_guard lock(g_mapMutex);
    QStringList roots;
    for (const auto& [letter, folder] : currentMap().folders) roots << QString(letter) + QStringLiteral(":\\");
    return roots;
}

// With D on /mnt/rec/, "D:\a\..\..\b" becomes /mnt/rec/b. A path without a letter only gets its
// backslashes turned, and an unmapped letter gives an empty text.
QString ToNativePath(const QString& path) {
    QString rest = path;
    rest.replace('\\', '/');
    if (!hasDriveLetter(path)) return rest;
    const QString folder = DriveFolder(path[0]);
    if (folder.isEmpty()) return QString();
    return folder + belowDriveRoot(rest.mid(2));
}

bool DriveFolderPresent(QChar letter) {
    const QString folder = DriveFolder(letter);
    return !folder.isEmpty() && QFileInfo(folder).isDir() && UnmountedMountPointOver(folder).isEmpty();
}

// Compares folders, so an ini entry that names this same folder for C also counts as shipped.
bool IsShippedDriveFolder(QChar letter) {
    return letter.toUpper() == QChar('C') && DriveFolder(letter) == GetProgramDir() + QStringLiteral("C/");
}

QChar DriveLetterOf(const QString& nativePath) {
    std::lock_guard lock(g_mapMutex);
    QChar found;
    qsizetype longest = 0;
    // Folders end in "/", so /mnt/recordings does not match /mnt/rec/, while the added slash lets
    // /mnt/rec itself match. The longest folder wins, so a drive nested inside another is
    // preferred to the outer one; with equal folders the lower letter stays.
    for (const auto& [letter, folder] : currentMap().folders)
        if (folder.size() > longest && (nativePath + QLatin1Char('/')).startsWith(folder)) {
            found = letter;
            longest = folder.size();
        }
    return found;
}

int64_t DriveFreeBytes(QChar letter) { return statDrive(letter, true); }

int64_t DriveTotalBytes(QChar letter) { return statDrive(letter, false); }

void ReloadDriveMap() {
    std::lock_guard lock(g_mapMutex);
    g_loaded = false;
}
