/*
 * Loads numbered bitmaps and cursors from the skin folder and makes parts of images transparent,
 * by key colour or by another image's alpha. Bitmaps are keyed as they load, so strips cut from
 * them already have a transparent background.
 */
#include "Style/ResourceImages.h"

#include "Style/SkinPaths.h"

#include <QtGui/QPixmap>

QImage KeyOutColour(const QImage& image, COLORREF key, int pixelX, int pixelY) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    QRgb keyRgb = ColorFromRef(key).rgb();
    // kKeyFromPixel has its top byte set, which no RGBRef() value has, so it cannot clash with a
    // real colour.
    if (key == kKeyFromPixel && keyed.valid(pixelX, pixelY)) keyRgb = keyed.pixel(pixelX, pixelY);
    // Alpha is forced to opaque here and in the comparison below, so only red, green and blue
    // decide a match.
    keyRgb |= 0xFF000000;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] | 0xFF000000) == keyRgb) line[x] = 0;
    }
    return keyed;
}

QImage ApplyMask(const QImage& image, const QImage& mask) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Pixels beyond the mask's edges stay as they are when the mask is smaller than the image.
    for (int y = 0; y < masked.height() && y < mask.height(); ++y)
        for (int x = 0; x < masked.width() && x < mask.width(); ++x)
            if (qAlpha(mask.pixel(x, y)) == 0) masked.setPixel(x, y, 0);
    return masked;
}

QString ResourceBitmapFile(int id) { return SkinFile(QStringLiteral("res/IDB_%1.bmp").arg(id)); }

QString ResourceCursorFile(int id) { return SkinFile(QStringLiteral("res/IDC_%1.png").arg(id)); }

QImage ResourceBitmap(int id) {
    const QImage image(ResourceBitmapFile(id));
    if (image.isNull()) return image;
    return KeyOutColour(image, RGBRef(255, 0, 255));
}

QImage StripImage(const QImage& strip, int index, int imageWidth) {
    // Index 2 with a width of 16 copies the columns from x 32 to 47 at full height.
    return strip.copy(index * imageWidth, 0, imageWidth, strip.height());
}

QCursor ResourceCursor(int id) {
    const QPixmap image(ResourceCursorFile(id));
    if (image.isNull()) return QCursor(Qt::ArrowCursor);
    // Both hands point with the index finger's tip at (6, 0) of their 32 x 32 picture.
    return QCursor(image, 6, 0);
}
