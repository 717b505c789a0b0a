#include "common/MediaFileFacts.h"

extern "C" {
#include <libavformat/avformat.h>
}

MediaFileFacts ReadMediaFile(const QString& path) {
    MediaFileFacts facts;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return facts;
    facts.opened = true;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        if (input->duration != AV_NOPTS_VALUE) facts.seconds = double(input->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && facts.width == 0)
                facts.width = input->streams[i]->codecpar->width;
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++facts.videoPackets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return facts;
}

int VideoPacketsIn(const QString& path) {
    const MediaFileFacts facts = ReadMediaFile(path);
    return facts.opened ? facts.videoPackets : -1;
}
