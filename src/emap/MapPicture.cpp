/*
 * Reads a chosen picture into memory and judges it by size and by a trial decode, handing the
 * bytes back only when both pass. Each refusal becomes a fault that maps to a UI text.
 */
#include "emap/MapPicture.h"

#include "Style/CPicture.h"

#include <QtCore/QFile>

MapPictureFile ReadMapPicture(const QString& path) {
    MapPictureFile result;
    QFile file(path);
    // The result starts out as Unreadable, so both early returns report that fault without setting
    // it.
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
    // Checked before decoding, so oversized data never reaches the decoder; the extra byte
    // ReadMapPicture asks for is what trips this test.
    if (bytes.size() > CPicture::kMaxFileBytes) return MapPictureFault::FileTooLarge;
    bool overCaps = false;
    if (!CPicture::Decode(bytes, &overCaps).isNull()) return MapPictureFault::None;
    return overCaps ? MapPictureFault::TooManyPixels : MapPictureFault::NotAPicture;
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
