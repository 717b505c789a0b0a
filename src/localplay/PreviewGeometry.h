#pragma once
// Where the captured-picture viewer draws its picture and how far its view scrolls, for a client
// area, a picture, fit mode and a zoom step. All divisions truncate toward zero.
#include <QtCore/QRect>
#include <QtCore/QSize>

constexpr int kPreviewMaxZoom = 50;  // 51 times the size
constexpr int kPreviewMinZoom = -50;  // 1/51 of the size

struct PreviewPictureLayout {
    QRect drawn;        // the picture's place and size in content coordinates
    QSize scrollExtent;  // what the scroll bars cover; never negative
};

// Fit: stretched over the client area, nothing to scroll. Otherwise a picture smaller than the
// client area is centred; a larger one starts at the origin with the area scrolling over it.
// A step z >= 0 shows z + 1 times the size, z < 0 shows 1 / (1 - z) of it.
PreviewPictureLayout LayOutPreviewPicture(QSize client, QSize picture, bool fit, int zoom);
