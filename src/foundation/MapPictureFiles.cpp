#include "foundation/MapPictureFiles.h"

#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "/srv/maps/a.png", "C:\maps\a.png", "C:/maps/a.png", "\\server\maps\a.png".
bool IsFullPath(const QString& path) {
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))) return true;
    return path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':') &&
           (path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

QString InFolder(const QString& mapFolder, const QString& stored) {
    const QString name = MapPictureFileName(stored);
    return name.isEmpty() ? QString() : mapFolder + name;
}

}  // namespace

QString MapFolder() { return GetProgramDir() + QLatin1String(kMapFolderName); }

QString MapPictureFileName(const QString& mapPath) {
    const int cut = std::max(mapPath.lastIndexOf(QLatin1Char('/')), mapPath.lastIndexOf(QLatin1Char('\\')));
    const QString name = mapPath.mid(cut + 1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

QString MapPicturePathIn(const QString& mapFolder, const QString& stored) {
    if (stored.isEmpty()) return QString();
    // A full path is never opened where it points: a restored or staged row could name any file
    // (a backup would carry it off). The picture of that name in the map folder is the map's.
    if (IsFullPath(stored)) return InFolder(mapFolder, stored);
    const QString folder = QDir::cleanPath(mapFolder);
    const QString joined = QDir::cleanPath(mapFolder + QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!joined.startsWith(folder + QLatin1Char('/'))) return InFolder(mapFolder, stored);
    // A picture lies directly in the map folder: a sub-folder (or a link named like one) is never
    // looked into, so a row naming one shows no picture.
    return joined.indexOf(QLatin1Char('/'), folder.size() + 1) < 0 ? joined : QString();
}

bool IsRegularMapFile(const QString& path) {
    if (path.isEmpty()) return false;
    // Without blocking: a FIFO or a device in the map folder must not hold the caller in open().
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

QString MapPicturePath(const QString& stored) { return MapPicturePathIn(MapFolder(), stored); }
