#pragma once
// Where a stream's decoded sound goes: 16-bit interleaved samples at a fixed rate.
// The default plays through the sound card; tests and machines without one put
// their own in through the factory seam.
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~AudioOutput() = default;
    // UI thread. False when there is nothing to play on.
    virtual bool start() = 0;
    // Stream thread: kChannels interleaved samples per frame.
    virtual void write(const std::int16_t* samples, int frames) = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
// Replaces how outputs are made (null restores the sound card); returns the previous factory.
AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory);
std::unique_ptr<AudioOutput> CreateAudioOutput();

}  // namespace media
