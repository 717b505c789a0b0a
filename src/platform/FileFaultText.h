#pragma once
// The words that tell the operator why a file of theirs is not on disk, naming where: "The disk
// holding /srv/Capture/Gate/CH1 is full." Both text tables (the program's and the playback
// library's) hold these sentences under the same codes; text looks one up in the caller's table.
#include <QtCore/QString>
#include <functional>

using TextLookup = std::function<QString(int code)>;

// The cause of error (as WriteOperatorFile or a writer returns it) for the file at path; empty
// for 0 (nothing but "not saved" is known then).
QString FileFaultSentence(const QString& path, int error, const TextLookup& text);

// "<path> was not saved. <cause>": a picture or copy that is not on disk.
QString FileNotSavedText(const QString& path, int error, const TextLookup& text);

// What became of a clip that ended on a failed write or a vanished file: the seconds it holds of
// those asked, or that nothing of it is on disk, and why.
QString ClipCutShortText(const QString& path, double keptSeconds, double askedSeconds, int error,
                         const TextLookup& text);
