#include "PlayerPort.h"

#include "ClipRecorder.h"
#include "StreamSource.h"
#include "sdk/media/FrameSink.h"

extern "C" {
#include <libavutil/frame.h>
}
#include "sdk/media/PictureFile.h"

#include <QtCore/QString>
#include <cmath>

namespace qmav {

namespace {

std::mutex g_audioFactoryLock;
media::AudioOutputFactory g_audioFactory;

std::mutex g_snapshotHookLock;
std::function<void(const std::string&)> g_snapshotHook;

std::unique_ptr<media::AudioOutput> CreatePlayerAudio() {
    std::lock_guard<std::mutex> guard(g_audioFactoryLock);
    return g_audioFactory ? g_audioFactory() : media::CreateAudioOutput();
}

void RunSnapshotHook(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> guard(g_snapshotHookLock);
        hook = g_snapshotHook;
    }
    if (hook) hook(path);
}

// The picture at its own size, whole on disk: a failed conversion or write leaves no file and
// no part of one.
int WritePicture(const AVFrame* frame, const std::string& path) {
    RunSnapshotHook(path);
    return media::WritePictureFile(frame, path);
}

// A picture later than this is skipped rather than shown, so a fast speed keeps
// its clock when decoding cannot keep up.
constexpr double kLateSeconds = 0.05;
// ... but the window gets at least one picture in this time of the clock.
constexpr double kLongestWithoutPicture = 0.2;

}  // namespace

media::AudioOutputFactory SetPlayerAudioFactory(media::AudioOutputFactory factory) {
    std::lock_guard<std::mutex> guard(g_audioFactoryLock);
    auto previous = std::move(g_audioFactory);
    g_audioFactory = std::move(factory);
    return previous;
}

void SetSnapshotWriteHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> guard(g_snapshotHookLock);
    g_snapshotHook = std::move(hook);
}

PlayerPort::PlayerPort(int number, std::unique_ptr<PictureSource> source)
    : m_number(number), m_source(std::move(source)), m_clock(CurrentPlayerClock()) {}

PlayerPort::~PlayerPort() {
    if (m_thread.joinable()) m_thread.detach();  // only when finish() ran on the thread itself
}

void PlayerPort::start() {
    // The thread keeps its port alive: a port closed from its own callback
    // finishes its turn before it goes.
    m_thread = std::thread([self = shared_from_this()] { self->run(); });
}

void PlayerPort::finish() {
    stopRecord();
    m_source->interrupt();  // a read waiting on a silent device ends now, not at its time-out
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
        m_gate.reset();
    }
    m_wake.notify_all();
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void PlayerPort::wake() { m_wake.notify_all(); }

double PlayerPort::factor() const { return std::pow(2.0, m_speed); }

void PlayerPort::anchorAt(double seconds) {
    m_anchorUs = m_clock->nowUs();
    m_anchorSeconds = seconds;
}

std::int64_t PlayerPort::dueUs(double seconds) const {
    return m_anchorUs + std::int64_t(std::llround((seconds - m_anchorSeconds) / factor() * 1e6));
}

void PlayerPort::run() {
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_quit) {
        deliverMessages(lock);
        if (m_quit) break;
        if (!m_shots.empty()) {
            writeShots(lock);
            continue;
        }
        if (m_seekTo) {
            seekNow(lock);
            continue;
        }
        if (m_refreshWanted) {
            m_refreshWanted = false;
            FramePtr shown = CloneFrame(m_shown.get());
            lock.unlock();
            showOnSink(shown.get());
            lock.lock();
            continue;
        }
        // A window paused before its first picture still gets that picture.
        const bool firstPicture = m_playing && !m_atEnd && !m_shown;
        const bool wanted = firstPicture || (m_playing && !m_atEnd && (m_stepMode ? m_steps > 0 : !m_paused));
        if (!wanted) {
            if (m_messages.empty()) m_wake.wait(lock);
            continue;
        }
        if (!m_pending.frame && !fetchPending(lock)) continue;
        if (m_stepMode || m_paused) {
            // A pause that came while the picture was being fetched holds it for the resume,
            // unless the window has none yet or a single step asked for it.
            if (m_steps > 0)
                --m_steps;
            else if (m_shown)
                continue;
            presentPending(lock);
            continue;
        }
        if (m_reanchor) {
            // The clock starts again from the picture on screen, or with this one when none is.
            anchorAt(m_shown && m_position < m_pending.seconds ? m_position : m_pending.seconds);
            m_reanchor = false;
        }
        const std::int64_t due = dueUs(m_pending.seconds);
        const std::int64_t now = m_clock->nowUs();
        if (now < due) {
            m_clock->waitUntil(m_wake, lock, due);
            continue;
        }
        if (isLate(now, due)) {
            m_position = m_pending.seconds;
            m_dropped = std::move(m_pending);
            // Its sound still goes out, so sound keeps the clock's pace.
            const bool audible = m_speed == 0;
            const double upTo = m_position + m_source->frameInterval();
            lock.unlock();
            playSound(upTo, audible);
            lock.lock();
            continue;
        }
        presentPending(lock);
    }
    writeShots(lock);  // a snapshot taken before the port closed is still written and answered
}

// Writes every snapshot taken so far, the port's lock released meanwhile: a caller steering
// the port or taking another picture is not held up by an encode (closing the port waits for
// the one under way, so that its caller still hears of it).
void PlayerPort::writeShots(std::unique_lock<std::mutex>& lock) {
    std::deque<Shot> shots;
    shots.swap(m_shots);
    lock.unlock();
    for (Shot& shot : shots) {
        const int outcome = WritePicture(shot.picture.get(), shot.path);
        const bool written = outcome == media::kPictureWritten;
        if (written) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back({QM_MSG_SHOT_FINISHED, shot.path});
        }
        if (shot.done) shot.done(written, outcome > 0 ? outcome : 0);
    }
    lock.lock();
}

// A late picture is skipped only while a later one is ready and the window got a
// picture recently, so a player that cannot keep up still shows some.
bool PlayerPort::isLate(std::int64_t now, std::int64_t due) const {
    const double lateBy = double(now - due) / 1e6;
    return lateBy > std::max(kLateSeconds, 2 * m_source->frameInterval() / factor()) &&
           double(now - m_lastShownUs) / 1e6 < kLongestWithoutPicture && m_source->hasMoreReady();
}

// False when there is no picture to hold yet (the lock is held again either way).
bool PlayerPort::fetchPending(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    Picture picture;
    const PictureSource::Fetch fetch = m_source->next(picture);
    if (fetch == PictureSource::Fetch::Picture) callDecodeCallback(picture);
    lock.lock();
    switch (fetch) {
    case PictureSource::Fetch::End:
        reachEnd(lock);
        return false;
    case PictureSource::Fetch::Empty:
        m_reanchor = true;  // a starved stream starts its clock again with the next picture
        m_clock->waitUntil(m_wake, lock, m_clock->nowUs() + std::int64_t(m_source->frameInterval() * 1e6));
        return false;
    case PictureSource::Fetch::Picture:
        break;
    }
    if (m_seekTo) return false;  // read before the seek: no longer due
    m_pending = std::move(picture);
    return true;
}

void PlayerPort::reachEnd(std::unique_lock<std::mutex>& lock) {
    if (m_dropped.frame) {
        // The last picture is shown even when it came late.
        m_pending = std::move(m_dropped);
        presentPending(lock);
    }
    m_atEnd = true;
    if (!m_endReported) {
        m_endReported = true;
        m_messages.push_back({QM_MSG_FILE_END, {}});
    }
}

void PlayerPort::seekNow(std::unique_lock<std::mutex>& lock) {
    const double target = *m_seekTo;
    m_seekTo.reset();
    m_pending = {};
    m_dropped = {};
    lock.unlock();
    Picture picture;
    const bool found = m_source->seek(target, picture);
    lock.lock();
    if (!found || m_seekTo) return;
    m_atEnd = false;
    m_endReported = false;
    m_pending = std::move(picture);
    presentPending(lock);  // at once, also while paused
    m_reanchor = false;
    anchorAt(m_position);
}

void PlayerPort::presentPending(std::unique_lock<std::mutex>& lock) {
    Picture picture = std::move(m_pending);
    m_dropped = {};
    m_position = picture.seconds;
    m_lastShownUs = m_clock->nowUs();
    const bool audible = m_speed == 0 && !m_stepMode;
    lock.unlock();
    playSound(picture.seconds + m_source->frameInterval(), audible);
    showOnSink(picture.frame.get());
    lock.lock();
    m_shown = std::move(picture.frame);
}

void PlayerPort::showOnSink(const AVFrame* frame) {
    std::shared_ptr<media::SinkGate> gate;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        gate = m_gate;
    }
    if (!gate || !frame) return;
    gate->with([&](media::FrameSink& sink) {
        const QSize size = sink.frameSize();
        if (size.isEmpty()) return;  // not shown: nothing is converted
        const QImage image = m_converter.convert(frame, size, std::nullopt, media::ShowParams{});
        if (!image.isNull()) sink.presentFrame(image);
    });
}

// Sound goes out with the picture it belongs to, and only at normal speed.
void PlayerPort::playSound(double upToSeconds, bool audible) {
    std::vector<AudioChunk> chunks = m_source->takeSound(upToSeconds);
    if (!audible || chunks.empty()) return;
    std::lock_guard<std::mutex> guard(m_soundLock);
    if (!m_sound) return;
    for (const AudioChunk& chunk : chunks)
        m_sound->write(chunk.samples.data(), int(chunk.samples.size() / media::AudioOutput::kChannels));
}

void PlayerPort::deliverMessages(std::unique_lock<std::mutex>& lock) {
    while (!m_messages.empty()) {
        const Message message = m_messages.front();
        m_messages.pop_front();
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
            if (m_messageCallback)
                m_messageCallback(m_number, message.code, std::intptr_t(message.text.c_str()), m_messageUser);
        }
        lock.lock();
    }
}

void PlayerPort::callDecodeCallback(Picture& picture) {
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    // A seek's reset may have come after the picture was taken: its time belongs to the position
    // left, and the caller, told the seek is done, would take it for the new one.
    if (!m_decodeCallback || !picture.frame || m_source->isStale(picture)) return;
    const AVFrame* frame = picture.frame.get();
    QM_FRAME_INFO info{};
    info.width = std::uint32_t(frame->width);
    info.height = std::uint32_t(frame->height);
    // Files count their pictures' time in milliseconds from the file's start.
    info.frameTime = m_source->isStream() ? picture.frameTime : std::uint32_t(std::lround(picture.seconds * 1000));
    info.frameRate = std::uint32_t(std::lround(1.0 / m_source->frameInterval()));
    info.keyFrame = picture.key ? 1 : 0;
    info.pictureNumber = picture.number;
    const int lumaSize = frame->linesize[0] > 0 ? frame->linesize[0] * frame->height : 0;
    m_decodeCallback(m_number, frame->data[0], lumaSize, frame->width, frame->height, frame->linesize[0], &info,
                     m_decodeUser);
}

void PlayerPort::play(media::FrameSink* sink) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_gate = sink ? sink->gate() : nullptr;
        m_playing = true;
        m_reanchor = true;
    }
    wake();
}

void PlayerPort::stop() {
    stopRecord();  // the clip so far is kept, complete
    std::shared_ptr<media::SinkGate> gate;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_playing = false;
        gate = std::move(m_gate);
    }
    if (gate) gate->with([](media::FrameSink& sink) { sink.clearFrame(); });
    wake();
}

void PlayerPort::pause(bool pause) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_paused = pause;
        if (!pause) {
            m_stepMode = false;
            m_steps = 0;
            // Playing goes on from the picture on screen as of this call.
            anchorAt(m_position);
            m_reanchor = !m_shown;
        }
    }
    wake();
}

void PlayerPort::oneByOne() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stepMode = true;
        m_steps = std::min(m_steps + 1, 25);
    }
    wake();
}

bool PlayerPort::setSpeed(int step) {
    if (step < -4 || step > 4) return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The clock goes on from where it is now, at the new rate.
        const std::int64_t now = m_clock->nowUs();
        const double at = m_anchorSeconds + double(now - m_anchorUs) / 1e6 * factor();
        m_speed = step;
        m_anchorSeconds = at;
        m_anchorUs = now;
    }
    wake();
    return true;
}

int PlayerPort::speed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_speed;
}

int PlayerPort::playSeconds() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return int(std::floor(m_position + 1e-6));
}

bool PlayerPort::seek(double seconds) {
    if (m_source->isStream() || seconds < 0) return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seekTo = seconds;
    }
    wake();
    return true;
}

void PlayerPort::refresh() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_shown) return;
        m_refreshWanted = true;
    }
    wake();
}

void PlayerPort::setVertBlank(int flag) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_vertBlank = flag;
}

bool PlayerPort::openSound() {
    std::unique_ptr<media::AudioOutput> output = CreatePlayerAudio();
    if (!output || !output->start()) return false;
    {
        std::lock_guard<std::mutex> guard(m_soundLock);
        m_sound = std::move(output);
    }
    m_source->setSoundWanted(true);
    return true;
}

void PlayerPort::closeSound() {
    m_source->setSoundWanted(false);
    std::lock_guard<std::mutex> guard(m_soundLock);
    m_sound.reset();
}

bool PlayerPort::snapshot(const std::string& path, QM_SnapshotDone done) {
    if (path.empty()) return false;
    {
        // Only a reference to the decoded picture is taken here; converting and writing it
        // is the port thread's work.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_shown || m_quit) return false;
        m_shots.push_back({CloneFrame(m_shown.get()), path, std::move(done)});
    }
    wake();
    return true;
}

bool PlayerPort::startRecord(const std::string& path, int* error) {
    if (error) *error = 0;
    double shownSeconds;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_shown) return false;
        shownSeconds = m_position;
    }
    return m_source->clip().start(path, m_source->clipStreams(), shownSeconds, error);
}

ClipRecorder::Ending PlayerPort::stopRecord() { return m_source->clip().stop(); }

void PlayerPort::setMessageCallback(QM_MsgCallBack callback, void* user) {
    // Waits for a callback running on the port's thread, so none runs after this returns.
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    m_messageCallback = callback;
    m_messageUser = user;
}

void PlayerPort::setDecodeCallback(QM_DecodeCallBack callback, void* user) {
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    m_decodeCallback = callback;
    m_decodeUser = user;
}

void PlayerPort::resetStream(StreamSource& stream) {
    std::lock_guard<std::recursive_mutex> guard(m_callbackLock);
    stream.reset();
}

}  // namespace qmav
