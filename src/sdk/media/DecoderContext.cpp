#include "DecoderContext.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace media {

AVCodecContext* OpenDecoderContext(const AVCodecParameters* parameters,
                                   const std::function<void(AVCodecContext*)>& configure) {
    const AVCodec* codec = parameters ? avcodec_find_decoder(parameters->codec_id) : nullptr;
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, parameters) >= 0) {
        if (configure) configure(context);
        if (avcodec_open2(context, codec, nullptr) >= 0) return context;
    }
    avcodec_free_context(&context);
    return nullptr;
}

}  // namespace media
