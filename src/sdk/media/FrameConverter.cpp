#include "FrameConverter.h"

#include "PictureAdjust.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace media {

FrameConverter::~FrameConverter() { sws_freeContext(m_scaler); }

QRect ClipShowRect(const std::optional<QRect>& showRect, int width, int height) {
    const QRect whole(0, 0, width, height);
    if (!showRect) return whole;
    const QRect clipped = showRect->normalized().intersected(whole);
    return clipped.width() >= 2 && clipped.height() >= 2 ? clipped : whole;
}

static void ApplyEqualiser(SwsContext* scaler, const ShowParams& params) {
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(scaler, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) <
        0)
        return;
    sws_setColorspaceDetails(scaler, inverse, srcRange, table, dstRange, ScalerBrightness(params.brightness),
                             ScalerContrast(params.contrast), ScalerSaturation(params.saturation));
}

QImage FrameConverter::convert(const AVFrame* frame, QSize size, const std::optional<QRect>& showRect,
                               const ShowParams& params) {
    if (!frame || size.isEmpty() || frame->width <= 0 || frame->height <= 0) return {};
    AVFrame* source = av_frame_clone(frame);
    if (!source) return {};
    const QRect part = ClipShowRect(showRect, frame->width, frame->height);
    source->crop_left = size_t(part.left());
    source->crop_top = size_t(part.top());
    source->crop_right = size_t(frame->width - part.right() - 1);
    source->crop_bottom = size_t(frame->height - part.bottom() - 1);
    if (av_frame_apply_cropping(source, AV_FRAME_CROP_UNALIGNED) < 0) {
        av_frame_free(&source);
        return {};
    }
    m_scaler = sws_getCachedContext(m_scaler, source->width, source->height, AVPixelFormat(source->format),
                                    size.width(), size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    QImage* target = nullptr;
    for (QImage& buffer : m_buffers)
        if (buffer.size() == size && buffer.isDetached()) target = &buffer;
    if (!target) {
        m_buffers[1] = m_buffers[0];
        m_buffers[0] = QImage(size, QImage::Format_RGB32);
        target = &m_buffers[0];
    }
    QImage result;
    if (m_scaler && !target->isNull()) {
        ApplyEqualiser(m_scaler, params);
        uint8_t* planes[4] = {target->bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(target->bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_scaler, source->data, source->linesize, 0, source->height, planes, strides) > 0) {
            TurnHue(*target, HueDegrees(params.hue));
            result = *target;
        }
    }
    av_frame_free(&source);
    return result;
}

QImage ConvertWholeFrame(const AVFrame* frame) {
    FrameConverter converter;
    QImage picture = converter.convert(frame, QSize(frame->width, frame->height), std::nullopt, ShowParams{});
    return picture.copy();  // detached from the converter's buffer
}

}  // namespace media
