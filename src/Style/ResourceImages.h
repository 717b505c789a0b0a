#pragma once
// The program's own bitmaps and cursors (the ones its windows take by number rather than from a
// skin file). The build draws them into the skin folder's "res" folder; these calls read them.
#include "Style/ColorRef.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>

constexpr int kBitmapHeaderCheckBoxes = 248;  // 3 x 16 x 16: not used, unchecked, checked
constexpr int kBitmapCalendarArrows = 178;    // 10 x (10 x 9): five buttons, normal then hot
constexpr int kCursorPointingHand = 189;
constexpr int kCursorPressingHand = 190;

// The colour of the pixel (pixelX, pixelY) is the key instead of the given colour.
constexpr COLORREF kKeyFromPixel = 0xFF000000;

// The image with the pixels of the key colour made transparent (the colour of the pixel
// (pixelX, pixelY) when key is kKeyFromPixel).
QImage KeyOutColour(const QImage& image, COLORREF key, int pixelX = 0, int pixelY = 0);
// The image with the pixels that are transparent in mask made transparent too.
QImage ApplyMask(const QImage& image, const QImage& mask);

// The file of a numbered bitmap ("res/IDB_<id>.bmp") or cursor ("res/IDC_<id>.png") of the skin.
QString ResourceBitmapFile(int id);
QString ResourceCursorFile(int id);

// The bitmap with 0xFF00FF keyed out; a null image when the file is missing.
QImage ResourceBitmap(int id);
// Image i of a strip of equal images side by side.
QImage StripImage(const QImage& strip, int index, int imageWidth);
// The cursor with its hot spot (the finger tip of the hands); the arrow when the file is missing.
QCursor ResourceCursor(int id);
