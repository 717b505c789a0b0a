#pragma once
// Dialog templates are designed in dialog units: a quarter of the average character width
// across, an eighth of the character height down. At the program's UI font both come to two
// pixels; every dialog built from a template's numbers converts them here.
#include <QtCore/QRect>
#include <QtCore/QSize>

constexpr int kPixelsPerDialogUnitX = 2;
constexpr int kPixelsPerDialogUnitY = 2;

inline QRect DialogUnitRect(int x, int y, int width, int height) {
    return QRect(x * kPixelsPerDialogUnitX, y * kPixelsPerDialogUnitY, width * kPixelsPerDialogUnitX,
                 height * kPixelsPerDialogUnitY);
}

inline QSize DialogUnitSize(int width, int height) {
    return QSize(width * kPixelsPerDialogUnitX, height * kPixelsPerDialogUnitY);
}

// A template laid out for a window of a fixed pixel size (a skinned dialog moved to 800 x 600)
// uses the classic system dialog font's units, 1.5 pixels across and 1.625 down, or its
// controls would leave the window.
inline QRect FixedDialogUnitRect(int x, int y, int width, int height) {
    auto px = [](int units, int num, int den) { return units * num / den; };
    return QRect(px(x, 3, 2), px(y, 13, 8), px(width, 3, 2), px(height, 13, 8));
}
