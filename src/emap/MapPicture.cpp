#include "emap/MapPicture.h"

#include "Style/CPicture.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

MapPictureFile ReadMapPicture(const QString& path) {
    MapPictureFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    // One byte past the cap is enough to know a file is too large, whatever its size claims.
    result.bytes = file.read(CPicture::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        return result;
    }
    result.fault = CheckMapPictureBytes(result.bytes);
    if (result.fault != MapPictureFault::None) result.bytes.clear();
    return result;
}

MapPictureFault CheckMapPictureBytes(const QByteArray& bytes) {
    if (bytes.size() > CPicture::kMaxFileBytes) return MapPictureFault::FileTooLarge;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size is judged before a pixel is decoded.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > CPicture::kMaxSide || size.height() > CPicture::kMaxSide ||
                           qint64(size.width()) * size.height() > CPicture::kMaxPixels))
        return MapPictureFault::TooManyPixels;
    reader.setAllocationLimit(int(CPicture::kMaxPixels * 4 / (1024 * 1024)));
    const QImage image = reader.read();
    if (image.isNull()) return MapPictureFault::NotAPicture;
    return MapPictureFault::None;
}

// ui-text-ids: 12041 12042 12043 12044
int MapPictureFaultText(MapPictureFault fault) {
    switch (fault) {
    case MapPictureFault::None: return 0;
    case MapPictureFault::Unreadable: return 12041;
    case MapPictureFault::FileTooLarge: return 12042;
    case MapPictureFault::TooManyPixels: return 12043;
    case MapPictureFault::NotAPicture: return 12044;
    }
    return 0;
}
