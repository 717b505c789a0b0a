#pragma once
// The check a picture chosen for a map passes before anything is stored: the file is read with a
// cap (a larger file is refused unread), its header's size is within the picture limits, and it
// decodes. The bytes checked are the bytes the map folder gets, so what is stored always loads.
#include <QtCore/QByteArray>
#include <QtCore/QString>

enum class MapPictureFault {
    None,
    Unreadable,     // the file cannot be opened or read
    FileTooLarge,   // more bytes than a map picture may have
    TooManyPixels,  // wider or higher than allowed, or too many pixels in all
    NotAPicture,    // the data does not decode (damaged, cut short, another kind of file)
};

struct MapPictureFile {
    MapPictureFault fault = MapPictureFault::Unreadable;
    QByteArray bytes;  // the whole file when there is no fault
};

MapPictureFile ReadMapPicture(const QString& path);
// The same judgement for bytes already read.
MapPictureFault CheckMapPictureBytes(const QByteArray& bytes);
// The UI text that tells the operator why the picture was refused; 0 for none.
int MapPictureFaultText(MapPictureFault fault);
