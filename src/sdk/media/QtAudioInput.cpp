/*
 * Captures 16-bit mono sound from the default microphone and passes it between threads through a
 * locked queue. The audio source pushes raw bytes in, which become whole samples, and a reader
 * takes them out, waiting a limited time. start must succeed before samples can arrive. A
 * replaceable factory decides which input callers get, with this one as the default.
 */
#include "QtAudioInput.h"

#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaDevices>
#include <chrono>
#include <cstring>

namespace media {

namespace {
// A second of sound at most waits for the talk thread; older sound is dropped.
constexpr std::size_t kQueueLimit = AudioInput::kSampleRate;
}  // namespace

// A write may end in the middle of a sample, so the last odd byte is kept for the next call: 5
// bytes give two samples and one held byte. The full size is returned even when old samples are
// dropped.
qint64 MicrophoneQueue::writeData(const char* data, qint64 size) {
    std::lock_guard<std::mutex> guard(m_lock);
    qint64 at = 0;
    if (m_hasOddByte && size > 0) {
        const char pair[2] = {m_oddByte, data[0]};
        std::int16_t sample;
        std::memcpy(&sample, pair, 2);
        m_samples.push_back(sample);
        m_hasOddByte = false;
        at = 1;
    }
    for (; at + 1 < size; at += 2) {
        std::int16_t sample;
        std::memcpy(&sample, data + at, 2);
        m_samples.push_back(sample);
    }
    if (at < size) {
        m_oddByte = data[at];
        m_hasOddByte = true;
    }
    while (m_samples.size() > kQueueLimit) m_samples.pop_front();
    m_arrived.notify_all();
    return size;
}

// Returns what is there once anything arrives, possibly fewer than maxFrames, and 0 when the wait
// runs out.
int MicrophoneQueue::take(std::int16_t* samples, int maxFrames, int waitMs) {
    std::unique_lock<std::mutex> wait(m_lock);
    m_arrived.wait_for(wait, std::chrono::milliseconds(waitMs), [this] { return !m_samples.empty(); });
    int taken = 0;
    while (taken < maxFrames && !m_samples.empty()) {
        samples[taken++] = m_samples.front();
        m_samples.pop_front();
    }
    return taken;
}

QtAudioInput::QtAudioInput() : m_queue(std::make_unique<MicrophoneQueue>()) {}

QtAudioInput::~QtAudioInput() {
    if (m_source) m_source->stop();
}

bool QtAudioInput::start() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;
    m_source = std::make_unique<QAudioSource>(device, format);
    // The queue must be open before the source starts, since a closed QIODevice refuses writes.
    m_queue->open(QIODevice::WriteOnly);
    m_source->start(m_queue.get());
    return m_source->error() == QAudio::NoError;
}

int QtAudioInput::read(std::int16_t* samples, int maxFrames, int waitMs) {
    return m_queue->take(samples, maxFrames, waitMs);
}

static std::mutex g_inputFactoryLock;
static AudioInputFactory g_inputFactory;

// Returns the previous factory so that the caller can restore it; an empty one brings back the
// default.
AudioInputFactory SetAudioInputFactory(AudioInputFactory factory) {
    std::lock_guard<std::mutex> guard(g_inputFactoryLock);
    std::swap(g_inputFactory, factory);
    return factory;
}

std::unique_ptr<AudioInput> CreateAudioInput() {
    {
        std::lock_guard<std::mutex> guard(g_inputFactoryLock);
        // Runs under the lock, so a factory must not call SetAudioInputFactory or CreateAudioInput
        // itself.
        if (g_inputFactory) return g_inputFactory();
    }
    return std::make_unique<QtAudioInput>();
}

}  // namespace media
