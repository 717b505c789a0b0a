#pragma once
// The look that ordinary controls take inside the skinned windows (push buttons, edits,
// combo boxes, check boxes) and the program's message box: flat, in the skin's blue.
// Texts of every shown window are fitted to their controls, and every drop-down's open list is as
// wide as its longest entry. The application applies it once at start; tests apply it before taking screenshots.
#include "Style/ColorRef.h"

#include <QtCore/QString>

// Texts on the skin's light dialog background (#F3F6FA): titles in the skin's dark blue, other
// texts nearly black, both far above the 4.5:1 contrast that body text needs. White is for the
// skin's dark bands only.
constexpr COLORREF kSkinTitleColour = RGBRef(11, 79, 138);
constexpr COLORREF kSkinTextColour = RGBRef(30, 42, 54);

class QApplication;

QString SkinStyleSheet();
void ApplySkinLook(QApplication& app);
