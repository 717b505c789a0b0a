#pragma once
// The look that ordinary controls take inside the skinned windows (push buttons, edits,
// combo boxes, check boxes) and the program's message box: flat, in the skin's blue.
// The application applies it once at start; tests apply it before taking screenshots.
#include <QtCore/QString>

class QApplication;

QString SkinStyleSheet();
void ApplySkinLook(QApplication& app);
