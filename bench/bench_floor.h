#pragma once
// The floors of the live-media benchmarks: the same RTSP streams handled in this process by the
// bare FFmpeg libraries, with nothing of ours between. Decoding: one thread per stream, one
// decoder thread, no conversion, no painting. Recording: packets read and written to an AVI file
// by libavformat alone. Each returns CPU seconds per stream-second, measured over `seconds` once
// every stream has delivered; 0 when a stream never did. A run reports ours against ffmpeg and
// the floor with the figures of ReportAgainstFfmpegAndFloor.
#include "bench_live_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <thread>

namespace bench {

namespace floor_detail {

struct Run {
    std::atomic<bool> stop{false};
    std::atomic<int> delivering{0};
};

inline int Interrupt(void* opaque) { return static_cast<Run*>(opaque)->stop.load() ? 1 : 0; }

inline AVFormatContext* OpenRtsp(const std::string& url, Run& run) {
    AVFormatContext* input = avformat_alloc_context();
    input->interrupt_callback = {&Interrupt, &run};
    input->flags |= AVFMT_FLAG_NOBUFFER;
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "rtsp_transport", "tcp", 0);
    const int opened = avformat_open_input(&input, url.c_str(), nullptr, &settings);
    av_dict_free(&settings);
    return opened < 0 ? nullptr : input;
}

inline void Decode(const std::string& url, Run& run) {
    AVFormatContext* input = OpenRtsp(url, run);
    if (!input) return;
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = video >= 0 ? avcodec_find_decoder(input->streams[video]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder) {
        avcodec_parameters_to_context(decoder, input->streams[video]->codecpar);
        decoder->thread_count = 1;
        // RTP hands over a picture slice by slice; the decoder joins them, as a player's would.
        decoder->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    }
    if (decoder && avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool counted = false;
        while (!run.stop && av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == video && avcodec_send_packet(decoder, packet) >= 0)
                while (avcodec_receive_frame(decoder, frame) >= 0)
                    if (!counted) counted = true, ++run.delivering;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
}

inline void Remux(const std::string& url, const std::string& path, Run& run) {
    AVFormatContext* input = OpenRtsp(url, run);
    if (!input) return;
    // The AVI header names the picture size, which the stream description does not carry; our
    // recorder takes it from its decoder. Probing happens before the measured time.
    avformat_find_stream_info(input, nullptr);
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "avi", path.c_str());
    std::vector<int> map(input->nb_streams, -1);
    for (unsigned i = 0; output && i < input->nb_streams; ++i) {
        const AVCodecParameters* in = input->streams[i]->codecpar;
        if (in->codec_type != AVMEDIA_TYPE_VIDEO && in->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* out = avformat_new_stream(output, nullptr);
        avcodec_parameters_copy(out->codecpar, in);
        out->codecpar->codec_tag = 0;
        out->time_base = input->streams[i]->time_base;
        map[i] = out->index;
    }
    const bool opened = output && avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    const int header = opened ? avformat_write_header(output, nullptr) : -1;
    if (header < 0) std::fprintf(stderr, "floor: %s cannot be written (%d)\n", path.c_str(), header);
    if (header >= 0) {
        AVPacket* packet = av_packet_alloc();
        bool counted = false;
        while (!run.stop && av_read_frame(input, packet) >= 0) {
            const int target = map[size_t(packet->stream_index)];
            if (target >= 0 && packet->pts != AV_NOPTS_VALUE) {
                av_packet_rescale_ts(packet, input->streams[packet->stream_index]->time_base,
                                     output->streams[target]->time_base);
                packet->stream_index = target;
                if (av_interleaved_write_frame(output, packet) >= 0 && !counted) counted = true, ++run.delivering;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        av_write_trailer(output);
    }
    if (output && output->pb) avio_closep(&output->pb);
    avformat_free_context(output);
    avformat_close_input(&input);
}

// Runs one worker per stream; measures this process's CPU over `seconds` once all deliver.
inline double Measure(int count, int seconds, const std::function<void(int, Run&)>& work) {
    Run run;
    std::vector<std::thread> workers;
    for (int i = 0; i < count; ++i) workers.emplace_back([&work, &run, i] { work(i, run); });
    double perStreamSecond = 0;
    if (WaitFor([&] { return run.delivering.load() == count; }, 120000)) {
        RunFor(1000);
        const double start = SelfCpuSeconds();
        RunFor(seconds * 1000);
        perStreamSecond = (SelfCpuSeconds() - start) / (count * seconds);
    }
    run.stop = true;
    for (std::thread& worker : workers) worker.join();
    return perStreamSecond;
}

}  // namespace floor_detail

inline double DecodeFloorCpuPerStreamSecond(const std::vector<std::string>& urls, int seconds) {
    return floor_detail::Measure(int(urls.size()), seconds,
                                 [&](int i, floor_detail::Run& run) { floor_detail::Decode(urls[size_t(i)], run); });
}

inline double RemuxFloorCpuPerStreamSecond(const std::vector<std::string>& urls, const QString& folder, int seconds) {
    return floor_detail::Measure(int(urls.size()), seconds, [&](int i, floor_detail::Run& run) {
        floor_detail::Remux(urls[size_t(i)], (folder + QString("/floor%1.avi").arg(i)).toStdString(), run);
    });
}

// A run's figures, each in CPU seconds per stream-second (ours, ffmpeg's and the floor's), and ours
// as a ratio to each of the others.
inline void ReportAgainstFfmpegAndFloor(benchmark::State& state, int streams, int seconds, double ours, double ffmpeg,
                                        double floor) {
    state.SetIterationTime(seconds);
    state.counters["streams"] = streams;
    state.counters["ours_cpu_per_stream_s"] = ours;
    state.counters["ffmpeg_cpu_per_stream_s"] = ffmpeg;
    state.counters["floor_cpu_per_stream_s"] = floor;
    state.counters["ratio"] = ffmpeg > 0 ? ours / ffmpeg : 0;
    state.counters["ratio_to_floor"] = floor > 0 ? ours / floor : 0;
}

}  // namespace bench
