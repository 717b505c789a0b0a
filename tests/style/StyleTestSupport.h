#pragma once
// The widget tests run against the skin that the build drew into the build folder.
#include "platform/ProgramDir.h"

#include <QtGui/QImage>

inline void UseBuiltSkin() { SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR)); }

// A four-frame strip whose frames are plain colours, so a grab tells which frame shows.
inline QImage FourColourStrip(int frameWidth, int height) {
    QImage strip(frameWidth * 4, height, QImage::Format_RGB32);
    const QRgb colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < frameWidth; ++x) strip.setPixel(f * frameWidth + x, y, colours[f]);
    return strip;
}
