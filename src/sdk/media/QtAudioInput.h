#pragma once
// The microphone through Qt Multimedia: the source writes into a small queue on
// the UI thread, the talk thread takes from it.
#include "AudioInput.h"

#include <QtCore/QIODevice>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QAudioSource;

namespace media {

class MicrophoneQueue : public QIODevice {
public:
    int take(std::int16_t* samples, int maxFrames, int waitMs);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::int16_t> m_samples;
    char m_oddByte = 0;
    bool m_hasOddByte = false;
};

class QtAudioInput : public AudioInput {
public:
    QtAudioInput();
    ~QtAudioInput() override;
    bool start() override;
    int read(std::int16_t* samples, int maxFrames, int waitMs) override;

private:
    std::unique_ptr<MicrophoneQueue> m_queue;
    std::unique_ptr<QAudioSource> m_source;
};

}  // namespace media
