// A made-up H.264 stream for the record-file tests: 320x180 at 25 pictures a second, and one
// keyframe packet of the given size that the tests send again and again.
#pragma once

#include "sdk/media/AviFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <cstring>
#include <gtest/gtest.h>

class AviTestInput : public ::testing::Test {
protected:
    explicit AviTestInput(int packetBytes) {
        video = avcodec_parameters_alloc();
        video->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codec_id = AV_CODEC_ID_H264;
        streams.video = video;
        streams.width = 320;
        streams.height = 180;
        streams.fps = 25;
        packet = av_packet_alloc();
        av_new_packet(packet, packetBytes);
        std::memset(packet->data, 0x11, std::size_t(packetBytes));
        const unsigned char idrStart[] = {0, 0, 0, 1, 0x65};  // an Annex B keyframe slice, as RTSP delivers
        std::memcpy(packet->data, idrStart, sizeof idrStart);
        packet->flags = AV_PKT_FLAG_KEY;
    }
    ~AviTestInput() override {
        av_packet_free(&packet);
        avcodec_parameters_free(&video);
    }

    AVCodecParameters* video = nullptr;
    media::AviStreams streams;
    AVPacket* packet = nullptr;
};
