/*
 * Passes 16-bit samples from write() through a mutex-guarded byte queue to a QAudioSink, which
 * reads that queue as a QIODevice. start() must succeed before anything is heard; samples written
 * earlier wait in the queue under the same limit. CreateAudioOutput asks a replaceable factory
 * first and falls back to the Qt output.
 */
#include "QtAudioOutput.h"

#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>
#include <algorithm>
#include <cstring>

namespace media {

void SoundBuffer::push(const char* data, std::size_t size) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bytes.insert(m_bytes.end(), data, data + size);
    if (m_bytes.size() > m_limit) {
        const std::size_t frame = AudioOutput::kChannels * sizeof(std::int16_t);
        // Rounded up to whole frames so that the channels and the two bytes of a sample stay in
        // step: 10 bytes over with 4-byte frames drops (10 + 3) / 4 * 4 = 12.
        const std::size_t drop = (m_bytes.size() - m_limit + frame - 1) / frame * frame;
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::min(drop, m_bytes.size()));
    }
}

qint64 SoundBuffer::bytesAvailable() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // The base class adds what QIODevice itself has already read ahead.
    return qint64(m_bytes.size()) + QIODevice::bytesAvailable();
}

qint64 SoundBuffer::readData(char* data, qint64 maxSize) {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::size_t take = std::min<std::size_t>(std::size_t(maxSize), m_bytes.size());
    std::copy(m_bytes.begin(), m_bytes.begin() + take, data);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + take);
    std::memset(data + take, 0, std::size_t(maxSize) - take);  // silence while the network catches up
    // The padding counts as data: a short count would tell the sink that its source ran dry.
    return maxSize;
}

QtAudioOutput::QtAudioOutput()
    // Half a second of sound at most waits to be played.
    : m_buffer(std::make_unique<SoundBuffer>(kSampleRate * kChannels * sizeof(std::int16_t) / 2)) {}

QtAudioOutput::~QtAudioOutput() {
    if (m_sink) m_sink->stop();
}

bool QtAudioOutput::start() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_buffer->open(QIODevice::ReadOnly);
    // The sink keeps only a plain pointer. m_buffer is declared before m_sink, so it is destroyed
    // after it.
    m_sink->start(m_buffer.get());
    return m_sink->error() == QAudio::NoError;
}

void QtAudioOutput::write(const std::int16_t* samples, int frames) {
    m_buffer->push(reinterpret_cast<const char*>(samples), std::size_t(frames) * kChannels * sizeof(std::int16_t));
}

static std::mutex g_factoryLock;
static AudioOutputFactory g_factory;

AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory) {
    std::lock_guard<std::mutex> guard(g_factoryLock);
    // After the swap the parameter holds the previous factory, which the caller can put back
    // later.
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<AudioOutput> CreateAudioOutput() {
    {
        std::lock_guard<std::mutex> guard(g_factoryLock);
        // Runs under g_factoryLock, so a factory must not call SetAudioOutputFactory or
        // CreateAudioOutput itself.
        if (g_factory) return g_factory();
    }
    return std::make_unique<QtAudioOutput>();
}

}  // namespace media
