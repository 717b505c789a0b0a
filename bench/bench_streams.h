#pragma once
// The simulated device's channels opened as the program opens a camera's stream: a channel's
// options, and the main streams of many channels started together.
#include "bench_live_support.h"
#include "sdk/media/MediaStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace bench {

// The simulated device starts many encoders slowly on a busy machine; the steady state is what is
// measured, so a first connection among many may wait this long.
constexpr int kManyStreamsWaitMs = 60000;

// Channel `channel` (from 1) of the simulated device: its main stream (`stream` 0) or its sub
// stream (1), each network step waiting up to `waitMs` (the stream's own default unless told).
inline media::StreamOptions StreamOptionsFor(const SimDevice& device, int channel,
                                             int waitMs = media::StreamOptions().waitMs, int stream = 0) {
    media::StreamOptions options;
    options.address = "127.0.0.1";
    options.port = device.port();
    options.channelCode = (channel - 1) * 10 + stream;
    options.user = "admin";
    options.password = "bench";
    options.waitMs = waitMs;
    return options;
}

// The main streams of channels 1 to `count`, started together; waits up to two minutes for every
// one to link (those that did not are there all the same).
inline std::vector<std::unique_ptr<media::MediaStream>> StartLinkedStreams(const SimDevice& device, int count) {
    std::vector<std::unique_ptr<media::MediaStream>> streams;
    for (int channel = 1; channel <= count; ++channel) {
        streams.push_back(std::make_unique<media::MediaStream>(StreamOptionsFor(device, channel, kManyStreamsWaitMs)));
        streams.back()->start();
    }
    WaitFor(
        [&] {
            return std::all_of(streams.begin(), streams.end(),
                               [](const auto& stream) { return stream->linkState() == media::LINK_OK; });
        },
        120000);
    return streams;
}

}  // namespace bench
