/*
 * Filters a string of drive letters down to those that begin one of the given roots; both filters
 * share the fallback to the first root's letter.
 */
#include "shell/startup/DiskLetters.h"

namespace {
bool IsFixedDriveLetter(QChar letter, const QStringList& fixedRoots) {
    for (const QString& root : fixedRoots)
        if (!root.isEmpty() && root.at(0) == letter) return true;
    return false;
}

QString FirstDriveOrC(const QStringList& fixedRoots) {
    return fixedRoots.isEmpty() || fixedRoots.first().isEmpty() ? QStringLiteral("C") : fixedRoots.first().left(1);
}
}  // namespace

QString KeepFixedDriveLetters(const QString& text, const QStringList& fixedRoots, int maxLetters) {
    QString kept;
    for (const QChar c : text)
        if (kept.size() < maxLetters && IsFixedDriveLetter(c, fixedRoots)) kept.append(c);
    return kept.isEmpty() ? FirstDriveOrC(fixedRoots) : kept;
}

QString RemoveMissingDriveLetters(const QString& text, const QStringList& fixedRoots) {
    QString kept;
    for (const QChar c : text)
        if (IsFixedDriveLetter(c, fixedRoots)) kept.append(c);
    // Empty text returns here and stays empty, whereas KeepFixedDriveLetters would give it the
    // fallback; "XY" with roots C and D goes on and becomes "C".
    if (kept == text) return text;
    return kept.isEmpty() ? FirstDriveOrC(fixedRoots) : kept;
}
