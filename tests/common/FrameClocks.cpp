/*
 * Decodes the video stream of a file and reads the drawn clock from the brightness plane of each
 * picture. ReadFrameClocks opens the file and feeds its packets to Decode, which passes the
 * pictures that come out to Note, where the counts and the first and last second are kept.
 */
#include "common/FrameClocks.h"

#include "common/DrawnClock.h"

#include <QtGui/QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The brightness plane of a decoded picture, where the clock's light digits are.
QImage Brightness(const AVFrame* frame) {
    QImage image(frame->width, frame->height, QImage::Format_Grayscale8);
    // Copied row by row, because the rows of the decoder and those of QImage may each be padded to
    // a different length.
    for (int y = 0; y < frame->height; ++y)
        memcpy(image.scanLine(y), frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], size_t(frame->width));
    return image;
}

void Note(FileFrameClocks& clocks, const AVFrame* frame) {
    ++clocks.pictures;
    const int second = DrawnClockSeconds(Brightness(frame), QSize(frame->width, frame->height));
    // An unreadable picture counts in pictures but leaves the seconds as they are, so both stay -1
    // until a clock is read.
    if (second < 0) return;
    ++clocks.readable;
    if (clocks.firstSecond < 0) clocks.firstSecond = second;
    clocks.lastSecond = second;
}

// Hands the decoder one packet (null: the end) and notes every picture it gives back.
void Decode(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, FileFrameClocks& clocks) {
    if (avcodec_send_packet(decoder, packet) < 0) return;
    while (avcodec_receive_frame(decoder, frame) >= 0) Note(clocks, frame);
}

}  // namespace

FileFrameClocks ReadFrameClocks(const QString& path) {
    FileFrameClocks clocks;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return clocks;
    clocks.opened = true;
    const AVCodec* codec = nullptr;
    const int video = avformat_find_stream_info(input, nullptr) >= 0
                          ? av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                          : -1;
    AVCodecContext* decoder = video >= 0 && codec ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, input->streams[video]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == video) Decode(decoder, packet, frame, clocks);
            av_packet_unref(packet);
        }
        // A decoder can hold pictures back to put them in order; without this closing null packet
        // the last ones of the file would be missing.
        Decode(decoder, nullptr, frame, clocks);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return clocks;
}
