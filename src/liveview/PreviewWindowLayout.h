#pragma once
// Where the parts of a preview window go for its client rectangle: the video area, the six
// placed title-strip buttons (close, capture, record, sound, zoom-out, zoom-in, right to left),
// the title text and the bit-rate caption (both in the strip's rows above the picture).
#include <QtCore/QRect>
#include <array>

struct PreviewWindowLayout {
    QRect video;
    QRect strip;                  // empty without the title bar
    std::array<QRect, 6> buttons; // empty without the title bar
    QRect title;
    QRect bitRate;
};

constexpr int kPreviewStripHeight = 18;
// The picture starts this far down, over the strip's lowest rows; the texts keep above it.
constexpr int kPreviewVideoTop = 16;
constexpr int kPreviewButtonWidth = 16;
constexpr int kPreviewButtonPitch = 18;

PreviewWindowLayout LayOutPreviewWindow(const QRect& client, bool titleBar);
