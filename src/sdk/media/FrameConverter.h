#pragma once
// Scales a decoded picture straight to the size it is shown at, cutting out the
// shown rectangle first (digital zoom) and applying the picture parameters, so a
// window never gets more pixels than it paints.
#include "MediaTypes.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <optional>

struct AVFrame;
struct SwsContext;

namespace media {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // An RGB32 picture of the given size; null image when the frame cannot be converted.
    QImage convert(const AVFrame* frame, QSize size, const std::optional<QRect>& showRect, const ShowParams& params);

private:
    SwsContext* m_scaler = nullptr;
    QImage m_buffers[2];  // reused once the painter let go of them
};

// The part of a picture of the given size to show: the rectangle clipped to the
// picture, the whole picture when none is given or nothing of it is left.
QRect ClipShowRect(const std::optional<QRect>& showRect, int width, int height);
// The whole picture at its own size, for snapshots.
QImage ConvertWholeFrame(const AVFrame* frame);

}  // namespace media
