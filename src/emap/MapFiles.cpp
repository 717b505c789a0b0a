/*
 * Builds the names offered for new maps and copied pictures, and decides by resolved path whether
 * a picture already lies under the map folder.
 */
#include "emap/MapFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString NewMapName(int rowCount) { return QStringLiteral("NewMap%1").arg(rowCount + 1); }

MapPictureName PictureCopyName(const QString& chosenPath, qint64 tick) {
    const QString title = QFileInfo(chosenPath).fileName();
    // Only the last dot splits: "a.b.png" with tick 7 gives base "a.b" and copy name "a.b_7.png".
    const int dot = title.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? QString() : title.left(dot);
    const QString extension = dot < 0 ? title : title.mid(dot);
    return {base, QStringLiteral("%1_%2%3").arg(base).arg(tick).arg(extension)};
}

QString MapNameAfterChoice(const QString& shown, const QString& offered, const QString& pictureName) {
    return shown.isEmpty() || shown == offered ? pictureName : shown;
}

QString MapPictureFilter() { return QStringLiteral("Map pictures (*.bmp *.jpg *.jpeg *.png)"); }

bool IsInMapFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo file(path);
    const QString folder = QFileInfo(MapFolder()).canonicalFilePath();
    const QString resolved = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    // The added slash keeps a sibling such as "MAP2" from matching; a folder that does not resolve
    // gives false.
    return !folder.isEmpty() && resolved.startsWith(folder + QLatin1Char('/'));
}
