#pragma once
// Where talk takes its sound from: 16-bit mono samples at 8000 Hz. The default is
// the microphone; tests put their own in through the factory seam.
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

class AudioInput {
public:
    static constexpr int kSampleRate = 8000;

    virtual ~AudioInput() = default;
    // UI thread. False when there is no microphone to take sound from.
    virtual bool start() = 0;
    // Talk thread: up to maxFrames samples, waiting at most waitMs for the first; 0 when none came.
    virtual int read(std::int16_t* samples, int maxFrames, int waitMs) = 0;
};

using AudioInputFactory = std::function<std::unique_ptr<AudioInput>()>;
AudioInputFactory SetAudioInputFactory(AudioInputFactory factory);
std::unique_ptr<AudioInput> CreateAudioInput();

}  // namespace media
