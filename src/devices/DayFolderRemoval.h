#pragma once
// Deleting a day folder of the record tree without ever leaving the drive's folder. Every folder on
// the way is opened from the one before it without following a link, and every entry is removed
// through the folder that holds it: a camera folder swapped for a link out of the record disk,
// before the check or between it and the delete, leads nowhere. Files being recorded stay, and so
// does their folder.
#include <QtCore/QString>

enum class DayFolderRemoval {
    Removed,       // the folder (or a link in its place) is gone
    Missing,       // nothing there
    Kept,          // files being recorded, or files that could not go, keep it
    OutsideDrive,  // a link or a ".." on the way: not the drive folder's to delete
};

// driveFolder: the folder a drive letter maps to; below: the day folder's path under it ("/" between
// names, e.g. "VOV/Record/Normal/Gate(1.2.3.4_554)/2014_05_06").
DayFolderRemoval RemoveDayFolder(const QString& driveFolder, const QString& below);
