#pragma once
// Names and places of map pictures: the name a new map is offered, the name a chosen picture
// gets in the program folder's "MAP/" folder, and whether a stored path lies in that folder.
#include "foundation/MapPictureFiles.h"

#include <QtCore/QString>

// "NewMap<rows + 1>".
QString NewMapName(int rowCount);

struct MapPictureName {
    QString mapName;   // the chosen file's name before its last dot (empty without a dot)
    QString copyName;  // "<base>_<tick><extension>"
};
MapPictureName PictureCopyName(const QString& chosenPath, qint64 tick);

// The map name after a picture was chosen: the picture's name while the field still holds what
// the dialog offered (or nothing), the operator's own name once they typed one.
QString MapNameAfterChoice(const QString& shown, const QString& offered, const QString& pictureName);

// The file dialog's filter: every picture kind a map shows.
QString MapPictureFilter();

// True for a file directly or deeper inside MapFolder(), after resolving "..", links included.
bool IsInMapFolder(const QString& path);
