/*
 * Turns comma-separated values of a skin's ini file into numbers and widget geometry. Each lookup
 * sets up its own CIniFile, so no reader is kept here between keys.
 */
#include "SkinLayout.h"

#include "Style/SkinPaths.h"
#include "foundation/IniFile.h"

#include <QtWidgets/QWidget>

namespace {
// The value of a key; empty when the file, the section or the key is missing.
QString readValue(const QString& layoutName, const QString& section, const QString& key) {
    CIniFile ini;
    QString value;
    if (ini.SetFile(SkinFile(layoutName), section)) ini.GetString(key.toLatin1().constData(), value);
    return value;
}

int field(const QString& value, int index) {
    // Stays 0 when the field yields no number.
    int number = 0;
    CIniFile::GetFieldInt(value, index, number, QStringLiteral(","));
    return number;
}
}  // namespace

QRect ReadSkinRect(const QString& layoutName, const QString& key, const QString& section) {
    const QString value = readValue(layoutName, section, key);
    const int left = field(value, 0), top = field(value, 1), right = field(value, 2), bottom = field(value, 3);
    // Right and bottom are stored as exclusive edges: 10,20,110,50 gives width 100 and height 30.
    return QRect(left, top, right - left, bottom - top);
}

int ReadSkinScreenSize(const QString& layoutName, const QString& key) {
    return field(readValue(layoutName, QStringLiteral("SCREEN"), key), 1);
}

void ApplySkinLayout(const QString& layoutName, const std::vector<std::pair<const char*, QWidget*>>& controls) {
    for (const auto& [key, control] : controls) {
        if (!control) continue;
        // A missing key is not skipped: the control moves to its parent's top left corner, shrunk
        // to its minimum size.
        control->setGeometry(ReadSkinRect(layoutName, QString::fromLatin1(key)));
        control->update();
    }
}
