/*
 * Frees and clones FFmpeg frames for FramePtr; a null frame or failed clone gives null.
 */
#include "PictureSource.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace qmav {

void FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

FramePtr CloneFrame(const AVFrame* frame) { return FramePtr(frame ? av_frame_clone(frame) : nullptr); }

}  // namespace qmav
