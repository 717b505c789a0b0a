#pragma once
// Control places of the skinned dialogs come from the skin's layout files
// ("vista\Login_config.ini", section "WND_POSTION", one key per control: left,top,right,bottom),
// so a skin can move every control without a new program.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <utility>
#include <vector>

class QWidget;

// The rectangle of one key; (0, 0, 0, 0) for a missing file, section or key, and 0 for a
// field that is not a number.
QRect ReadSkinRect(const QString& layoutName, const QString& key, const QString& section = QStringLiteral("WND_POSTION"));

// The second field (index 1) of a size key of section "SCREEN"; 0 when missing.
int ReadSkinScreenSize(const QString& layoutName, const QString& key);

// Moves every control to its rectangle from the layout file (of the skin folder).
void ApplySkinLayout(const QString& layoutName, const std::vector<std::pair<const char*, QWidget*>>& controls);
