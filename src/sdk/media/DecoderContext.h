#pragma once
// Opens a libavcodec decoder for a stream's parameters; the caller's settings are
// applied between setting the parameters and opening.
#include <functional>

struct AVCodecContext;
struct AVCodecParameters;

namespace media {

// Null when there is no decoder for the codec or it does not open.
AVCodecContext* OpenDecoderContext(const AVCodecParameters* parameters,
                                   const std::function<void(AVCodecContext*)>& configure = {});

}  // namespace media
