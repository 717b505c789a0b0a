#pragma once
// Plays sound through Qt Multimedia: the sink pulls from a small buffer that the
// stream's thread fills; when the buffer runs dry the sink gets silence, and when
// the stream runs ahead the oldest sound is dropped, so delay stays short.
#include "AudioOutput.h"

#include <QtCore/QIODevice>
#include <deque>
#include <memory>
#include <mutex>

class QAudioSink;

namespace media {

class SoundBuffer : public QIODevice {
public:
    explicit SoundBuffer(std::size_t limitBytes) : m_limit(limitBytes) {}
    void push(const char* data, std::size_t size);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex m_lock;
    std::deque<char> m_bytes;
    std::size_t m_limit;
};

class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;
    bool start() override;
    void write(const std::int16_t* samples, int frames) override;

private:
    std::unique_ptr<SoundBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};

}  // namespace media
