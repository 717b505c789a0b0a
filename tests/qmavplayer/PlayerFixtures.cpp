/*
 * Makes synthetic recordings with FFmpeg and reads them back, so that a test can tell from a
 * decoded image which picture it sees. EncodePictures draws a number into each frame, encodes it
 * and hands the packets to a sink that writes an AVI or a raw H.264 file. For an AVI, a hook after
 * each picture adds the sound due by then and can copy the unfinished file away. ReadNumber
 * reverses the drawing and DemuxUnits cuts a file into units for feeding; both depend on the
 * constants used for writing.
 */
#include "PlayerFixtures.h"

#include "sdk/media/AviFile.h"
#include "sdk/media/AviHeader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}
#include <QtCore/QFile>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace fixtures {

namespace {

constexpr int kSampleRate = 8000;
// 8000 / 25 = 320 samples, the 40 ms of sound that go with one picture.
constexpr int kSamplesPerPicture = kSampleRate / kFps;

using PacketSink = std::function<bool(const AVPacket*)>;

AVCodecContext* OpenVideoEncoder(Video video, int width, int height, int gop, int slices = 1) {
    const AVCodec* codec = video == Video::H264   ? avcodec_find_encoder_by_name("libx264")
                           : video == Video::Mpeg4 ? avcodec_find_encoder(AV_CODEC_ID_MPEG4)
                                                   : avcodec_find_encoder(AV_CODEC_ID_H263);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->time_base = AVRational{1, kFps};
    context->framerate = AVRational{kFps, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->gop_size = gop;
    // Without B-frames packets leave in picture order, which lets DemuxUnits derive times from a
    // running count.
    context->max_b_frames = 0;
    context->thread_count = 1;
    context->bit_rate = 600000;
    if (video == Video::H264) {
        av_opt_set(context->priv_data, "preset", "ultrafast", 0);
        // With zerolatency x264 holds no picture back, so a picture's packet has reached the sink
        // before afterPicture runs for it.
        av_opt_set(context->priv_data, "tune", "zerolatency", 0);
        // Equal keyint and min-keyint with scene cuts off fix the keyframes: a gop of 25 puts them
        // at pictures 0, 25, 50 and so on, whatever the bars do.
        const std::string params = "keyint=" + std::to_string(gop) + ":min-keyint=" + std::to_string(gop) + ":scenecut=0:slices=" + std::to_string(slices);
        av_opt_set(context->priv_data, "x264-params", params.c_str(), 0);
    }
    // avcodec_free_context also nulls the pointer, so a failed open returns nullptr just as a
    // missing codec does.
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

AVCodecContext* OpenAudioEncoder(Sound sound) {
    const AVCodecID id = sound == Sound::ALaw ? AV_CODEC_ID_PCM_ALAW : sound == Sound::MuLaw ? AV_CODEC_ID_PCM_MULAW : AV_CODEC_ID_AAC;
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = kSampleRate;
    av_channel_layout_default(&context->ch_layout, 1);
    // The AAC encoder takes planar float, the PCM encoders 16-bit integers; encodeChunk goes by
    // this field when it fills a frame.
    context->sample_fmt = sound == Sound::Aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    context->time_base = AVRational{1, kSampleRate};
    context->bit_rate = 32000;
    if (sound == Sound::Aac) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
    return context;
}

// Draws the number as kBits vertical bars, highest bit on the left, white for 1. At width 320 a
// bar is 32 pixels wide, and 5 (binary 101) lights bars 7 and 9, counted from 0. Higher bits are
// dropped, so 1024 would look like 0.
void DrawNumber(AVFrame* frame, int number) {
    // The encoder may still hold a reference to the frame sent before; the frame then gets a
    // buffer of its own, so drawing cannot alter that earlier picture.
    av_frame_make_writable(frame);
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const int bar = x * kBits / frame->width;
            const bool one = (number >> (kBits - 1 - bar)) & 1;
            frame->data[0][y * frame->linesize[0] + x] = one ? 235 : 16;
        }
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < frame->height / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->width / 2, 128);
}

// The tone: 100 ms of 1 kHz at the start of every second, silence otherwise.
double ToneAt(long long sample) {
    if (sample % kSampleRate >= kSampleRate / 10) return 0;
    return 0.4 * std::sin(2 * M_PI * 1000.0 * double(sample) / kSampleRate);
}

bool Drain(AVCodecContext* context, AVPacket* packet, const PacketSink& sink) {
    int result;
    while ((result = avcodec_receive_packet(context, packet)) == 0) {
        const bool ok = sink(packet);
        av_packet_unref(packet);
        if (!ok) return false;
    }
    // Running dry is the normal end: EAGAIN means the encoder wants more input, EOF that the flush
    // is complete. Other codes are failures.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

bool EncodePictures(AVCodecContext* context, int pictures, const std::function<void(int)>& afterPicture,
                    const PacketSink& sink, int picturesPerNumber = 1) {
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = context->pix_fmt;
    frame->width = context->width;
    frame->height = context->height;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    for (int n = 0; ok && n < pictures; ++n) {
        // With 25 pictures per number, pictures 0 to 24 show 0 and picture 25 shows 1.
        DrawNumber(frame, n / picturesPerNumber);
        frame->pts = n;
        ok = avcodec_send_frame(context, frame) >= 0 && Drain(context, packet, sink);
        if (afterPicture) afterPicture(n);
    }
    if (ok) ok = avcodec_send_frame(context, nullptr) >= 0 && Drain(context, packet, sink);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return ok;
}

// Feeds the tone to the audio encoder in step with the pictures. m_next is the first sample not
// yet sent and serves both as the position in the tone and as the timestamp. The context is
// borrowed and must outlive this object.
class SoundTrack {
public:
    explicit SoundTrack(AVCodecContext* context) : m_context(context) {
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
    }
    ~SoundTrack() {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
    }
    // Sound up to the end of the given picture.
    bool encodeUpTo(int picture, const PacketSink& sink) {
        const long long end = (long long)(picture + 1) * kSamplesPerPicture;
        // PCM encoders report a frame_size of 0 and get 320 samples, one picture's worth. AAC
        // wants 1024 at a time, so pictures 0 to 2 (up to sample 960) send nothing and picture 3
        // (up to 1280) sends the first chunk.
        const int chunk = m_context->frame_size > 0 ? m_context->frame_size : kSamplesPerPicture;
        while (m_next + chunk <= end) {
            if (!encodeChunk(chunk, sink)) return false;
        }
        return true;
    }

private:
    bool encodeChunk(int samples, const PacketSink& sink) {
        // Drops the old buffer, which the encoder may still be using, and resets the fields;
        // av_frame_get_buffer needs format, sample count and layout set again to size a new one.
        av_frame_unref(m_frame);
        m_frame->format = m_context->sample_fmt;
        m_frame->nb_samples = samples;
        m_frame->sample_rate = kSampleRate;
        av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout);
        if (av_frame_get_buffer(m_frame, 0) < 0) return false;
        for (int i = 0; i < samples; ++i) {
            const double value = ToneAt(m_next + i);
            if (m_context->sample_fmt == AV_SAMPLE_FMT_FLTP)
                reinterpret_cast<float*>(m_frame->data[0])[i] = float(value);
            else
                reinterpret_cast<int16_t*>(m_frame->data[0])[i] = int16_t(value * 32767);
        }
        m_frame->pts = m_next;
        m_next += samples;
        return avcodec_send_frame(m_context, m_frame) >= 0 && Drain(m_context, m_packet, sink);
    }
    AVCodecContext* m_context;
    AVFrame* m_frame;
    AVPacket* m_packet;
    long long m_next = 0;
};

// Rewrites scale and rate of the video stream in place. 1,000,000 / 40,000 is still 25 pictures
// per second, so the fraction changes but not the speed. A file that cannot be opened, or shows no
// video stream header in its first 1024 bytes, stays as it is.
void PatchDownloadHeader(const QString& path) {
    unsigned char head[1024];
    const int fd = ::open(path.toUtf8().constData(), O_RDWR);
    if (fd < 0) return;
    const ssize_t got = pread(fd, head, sizeof head, 0);
    const long at = got > 0 ? media::FindVideoStreamHeader(head, size_t(got)) : -1;
    if (at >= 0) {
        const uint32_t scale = 40000, rate = 1000000;
        ssize_t written = pwrite(fd, &scale, 4, at + 20);
        written += pwrite(fd, &rate, 4, at + 24);
        (void)written;
    }
    ::close(fd);
}

}  // namespace

bool WriteAvi(const QString& path, const Recording& recording) {
    AVCodecContext* video = OpenVideoEncoder(recording.video, recording.width, recording.height, recording.gop);
    if (!video) return false;
    AVCodecContext* audio = recording.sound == Sound::None ? nullptr : OpenAudioEncoder(recording.sound);
    AVCodecParameters* videoPar = avcodec_parameters_alloc();
    AVCodecParameters* audioPar = avcodec_parameters_alloc();
    avcodec_parameters_from_context(videoPar, video);
    media::AviStreams streams;
    streams.video = videoPar;
    streams.fps = kFps;
    if (audio) {
        avcodec_parameters_from_context(audioPar, audio);
        streams.audio = audioPar;
    }
    media::AviFile file;
    bool ok = file.open(path.toStdString(), streams);
    SoundTrack* track = audio ? new SoundTrack(audio) : nullptr;
    const PacketSink writeAudio = [&](const AVPacket* packet) { return file.writeAudio(packet); };
    if (ok)
        ok = EncodePictures(
            video, recording.pictures,
            [&](int n) {
                if (track) track->encodeUpTo(n, writeAudio);
                // The copy is taken before file.close(), so it lacks whatever closing adds.
                if (!recording.crashCopy.isEmpty() && n == recording.crashAt) {
                    // QFile::copy does not overwrite, so a copy from an earlier run has to go
                    // first.
                    QFile::remove(recording.crashCopy);
                    QFile::copy(path, recording.crashCopy);
                }
            },
            [&](const AVPacket* packet) { return file.writeVideo(packet); },
            recording.secondNumbers ? kFps : 1);
    file.close();
    // The track goes before the audio context it borrows.
    delete track;
    avcodec_parameters_free(&videoPar);
    avcodec_parameters_free(&audioPar);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (ok && recording.downloadHeader) PatchDownloadHeader(path);
    return ok;
}

// The shown second and the keyframe interval both turn every 25 pictures, so each new number
// starts on a keyframe. 60 seconds give 1500 pictures showing 0 to 59, with bars 8 pixels wide.
Recording LongRecording(int seconds) {
    Recording spec;
    spec.sound = Sound::None;
    spec.width = 80;
    spec.height = 48;
    spec.gop = kFps;
    spec.pictures = seconds * kFps;
    spec.secondNumbers = true;
    return spec;
}

// libx264 packets already carry start codes, and the parameter sets travel with the keyframes
// because no global header is asked for, so packets written back to back form a complete stream.
bool WriteRawH264(const QString& path, int pictures, int width, int height, int slices) {
    AVCodecContext* video = OpenVideoEncoder(Video::H264, width, height, kFps, slices);
    if (!video) return false;
    FILE* out = std::fopen(path.toUtf8().constData(), "wb");
    bool ok = out && EncodePictures(video, pictures, {}, [&](const AVPacket* packet) {
                  return std::fwrite(packet->data, 1, size_t(packet->size), out) == size_t(packet->size);
              });
    // Closing flushes what is still buffered, so its failure counts too; it stands first in the
    // condition so that it runs even when ok is false.
    if (out) ok = std::fclose(out) == 0 && ok;
    avcodec_free_context(&video);
    return ok;
}

// Samples the centre of each bar on the middle row, away from edges that compression or scaling
// blurs: at width 320, x is 16, 48 and so on up to 304. Positions follow the image width, so a
// scaled picture reads the same. A black image reads as 0, not -1.
int ReadNumber(const QImage& image) {
    if (image.isNull() || image.width() < kBits) return -1;
    int number = 0;
    for (int bar = 0; bar < kBits; ++bar) {
        const int x = (2 * bar + 1) * image.width() / (2 * kBits);
        number = number * 2 + (qGray(image.pixel(x, image.height() / 2)) > 128 ? 1 : 0);
    }
    return number;
}

std::vector<FedUnit> DemuxUnits(const QString& path) {
    std::vector<FedUnit> units;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toUtf8().constData(), nullptr, nullptr) < 0) return units;
    avformat_find_stream_info(input, nullptr);
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    // Each video packet counts as one picture: number 74 gets 74 * 1000 / 25 = 2960 ms.
    int picture = 0;
    while (video >= 0 && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video && packet->size > 0) {
            const unsigned char* data = packet->data;
            const int size = packet->size;
            // Split at start codes; each unit goes without its start code.
            int start = -1;
            for (int i = 0; i + 2 < size; ++i) {
                if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
                    if (start >= 0) {
                        // Zeros before the match belong to a longer start code or are padding, as
                        // an H.264 unit never ends in a zero byte. In 67 AA 00 00 00 01 the match
                        // is at index 3; stepping back to 2 leaves 67 AA.
                        int end = i;
                        while (end > start && data[end - 1] == 0) --end;
                        units.push_back({{data + start, data + end}, std::uint32_t(picture * 1000 / kFps), false});
                    }
                    start = i + 3;
                    i += 2;
                }
            }
            if (start >= 0) units.push_back({{data + start, data + size}, std::uint32_t(picture * 1000 / kFps), false});
            // The flag belongs to the packet, so all its units get it, parameter sets included.
            // Walking back by equal time stops at the previous picture.
            if (packet->flags & AV_PKT_FLAG_KEY)
                for (auto it = units.rbegin(); it != units.rend() && it->frameTimeMs == std::uint32_t(picture * 1000 / kFps); ++it)
                    it->key = true;
            ++picture;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return units;
}

}  // namespace fixtures
