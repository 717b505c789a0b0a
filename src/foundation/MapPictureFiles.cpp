#include "foundation/MapPictureFiles.h"

#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <algorithm>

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
    const QString joined = QDir::cleanPath(mapFolder + stored);
    return joined.startsWith(QDir::cleanPath(mapFolder) + QLatin1Char('/')) ? joined : InFolder(mapFolder, stored);
}

QString MapPicturePath(const QString& stored) { return MapPicturePathIn(MapFolder(), stored); }
