#pragma once
// Where the e-map pictures live: one folder, "MAP/" in the program folder. A map row names its
// picture relative to that folder, so the maps follow the program folder when it moves and come
// back whole from a backup restored on another PC. Rows written before that hold a full path;
// they find the picture by its file name in the map folder: no file outside it is ever shown or
// packed into a backup.
#include <QtCore/QString>

// The folder's name inside the program folder.
inline constexpr char kMapFolderName[] = "MAP/";

// The program folder's "MAP/".
QString MapFolder();

// The file name of a stored picture path: the part after the last "/" or "\"; empty for a name
// that cannot be a file ("", ".", "..").
QString MapPictureFileName(const QString& mapPath);

// The picture file a map row's MapPath names, in mapFolder (which ends in "/"). An empty value
// gives an empty path. A relative value is that file in mapFolder (a value that would lead out
// of it is taken by its file name). A full path, from "/", a drive letter or "\\", is the file of
// that name in mapFolder. A relative value naming a sub-folder (sub/plan.png) gives an empty path:
// a picture lies directly in the map folder, and nothing below it is shown or packed.
QString MapPicturePathIn(const QString& mapFolder, const QString& stored);

// True for a regular file itself (not a link, FIFO, device or folder), found without blocking.
bool IsRegularMapFile(const QString& path);
// The same in MapFolder().
QString MapPicturePath(const QString& stored);
