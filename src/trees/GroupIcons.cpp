/*
 * Maps an icon number to a bitmap in the skin folder and builds an icon from it with the mask
 * colour made transparent.
 */
#include "trees/GroupIcons.h"

#include "Style/ResourceImages.h"
#include "Style/SkinPaths.h"

#include <QtGui/QPixmap>

namespace {
constexpr COLORREF kIconMask = RGBRef(205, 205, 207);

QString IconFile(int resourceId) {
    switch (resourceId) {
    case kIconGroupShown: return SkinFile(QStringLiteral("res/IDI_1698.bmp"));
    case kIconGroup: return SkinFile(QStringLiteral("res/IDI_1697.bmp"));
    case kIconGroupChannel: return SkinFile(QStringLiteral("res/IDI_278.bmp"));
    case kIconConfigGroup: return SkinFile(QStringLiteral("res/IDI_279.bmp"));
    case kIconConfigGroupSelected: return SkinFile(QStringLiteral("res/IDI_280.bmp"));
    // An unknown number gives an empty path, so the image is null and GroupIcon returns an empty
    // icon, as for a missing file.
    default: return QString();
    }
}
}  // namespace

QIcon GroupIcon(int resourceId) {
    const QImage image(IconFile(resourceId));
    if (image.isNull()) return QIcon();
    return QIcon(QPixmap::fromImage(KeyOutColour(image, kIconMask)));
}
