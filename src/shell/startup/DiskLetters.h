#pragma once
// Record-disk lists ("CDE": one drive letter per record disk) matched against the fixed drives
// of this PC, given as roots "C:\", "D:\" ... Letters compare exactly: "c" matches no drive.
#include <QtCore/QString>
#include <QtCore/QStringList>

// The settings reader's rule: the letters of the text that name a fixed drive, in text order
// (a letter given twice is kept twice), at most `maxLetters`; when none matches, the first
// fixed drive, or "C" when there is none.
QString KeepFixedDriveLetters(const QString& text, const QStringList& fixedRoots, int maxLetters = 64);

// The staged import's rule: every letter that names no fixed drive is removed; when nothing is
// left, the first fixed drive or "C". Returns the text unchanged when every letter is a drive.
QString RemoveMissingDriveLetters(const QString& text, const QStringList& fixedRoots);
