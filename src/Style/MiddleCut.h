#pragma once
// Names that may be longer than their place (a record file's name, a download's target): cut in
// the middle with "…", so their start and their end (the device and the time, the kind of file)
// stay readable, where a cut at the end would hide what tells two of them apart.
#include <QtCore/QString>

class QFontMetrics;

struct MiddleCut {
    QString shown;  // the text as drawn: whole, or cut in the middle
    bool cut = false;
};

// How `text` is drawn in `width` pixels with `metrics`.
MiddleCut CutInTheMiddle(const QString& text, const QFontMetrics& metrics, int width);
