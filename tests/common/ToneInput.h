#pragma once
// Stands in for the microphone: a steady tone, paced like a real one.
#include "sdk/media/AudioInput.h"

#include <QtCore/QThread>
#include <algorithm>
#include <cstdint>

class ToneInput : public media::AudioInput {
public:
    bool start() override { return true; }
    int read(std::int16_t* samples, int maxFrames, int) override {
        QThread::msleep(20);
        const int frames = std::min(maxFrames, kSampleRate / 50);
        for (int i = 0; i < frames; ++i) samples[i] = std::int16_t(8000 * ((m_phase++ / 8) % 2 ? 1 : -1));
        return frames;
    }

private:
    long m_phase = 0;
};
