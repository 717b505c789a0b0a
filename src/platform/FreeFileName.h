#pragma once
// A file the program writes for the operator (a clip) never replaces one already there: when the
// name is taken, the new file gets a counter before its extension ("Gate_CH01_10_00_00.avi",
// then "Gate_CH01_10_00_00_2.avi", "..._3.avi").
#include <QtCore/QString>

// The path with counter n before the extension of its file name (after the whole name when no
// dot follows its first character); n below 2 gives the path itself.
QString NumberedFileName(const QString& path, int n);

// Creates the first free one of path, its "_2", "_3" ... names, empty and exclusively, so two
// writers starting at once never share a name, and returns it; the writer then fills it. Empty
// when no file can be created there (the folder is missing or not writable).
QString ClaimFreeFileName(const QString& path);

// Gives a file written under a name of its own (a download's "<name>.part") the first free one of
// path and its "_2", "_3" ... names, never replacing a file there, and returns that name; empty
// when it could not be given one (the written file then stays where it is).
QString PublishUnderFreeName(const QString& written, const QString& path);

// The name that says a file is not whole: "<stem>.incomplete<extension>" ("Gate_CH01.avi" ->
// "Gate_CH01.incomplete.avi").
QString IncompleteFileName(const QString& path);

// A file cut short (a clip on a full disk): what it holds is kept under the first free name that
// says so, which is returned; a file holding nothing is removed, and the result is empty.
QString KeepCutFile(const QString& path, bool holdsAnything);
