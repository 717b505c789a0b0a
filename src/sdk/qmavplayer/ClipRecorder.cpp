/*
 * Keeps the latest packets of a playing file in memory and, while a clip runs, also writes each
 * new one to the clip's file. Starting a clip first writes the kept packets from a keyframe on,
 * then the live ones follow in the same order. One lock guards history and file; the private
 * helpers expect it to be held already and must not take it again.
 */
#include "ClipRecorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cerrno>

namespace qmav {

namespace {

// A stream without keyframes for this long still cannot make memory grow without bound.
constexpr std::size_t kMaxHistoryBytes = 64u << 20;

}  // namespace

ClipRecorder::~ClipRecorder() {
    stop();
    forgetHistory();
}

bool ClipRecorder::start(const std::string& path, const media::AviStreams& streams, double shownSeconds, int* error) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (error) *error = 0;
    if (m_file.isOpen() || path.empty()) return false;
    std::size_t first = m_history.size();
    // Takes the latest keyframe not after the shown time, or the oldest one when all are later.
    // With keyframes at 10 and 12 s, a picture at 11.5 s starts the clip at 10.
    for (std::size_t i = 0; i < m_history.size(); ++i)
        if (m_history[i].video && m_history[i].key && (first == m_history.size() || m_history[i].seconds <= shownSeconds + 1e-6))
            first = i;
    if (first == m_history.size()) return false;  // nothing to begin the clip with yet
    if (!m_file.open(path, streams)) {
        if (error) *error = m_file.error();
        return false;
    }
    m_firstSeconds = m_lastSeconds = m_history[first].seconds;
    for (std::size_t i = first; i < m_history.size(); ++i) write(m_history[i]);
    return true;
}

ClipRecorder::Ending ClipRecorder::stop() {
    std::lock_guard<std::mutex> guard(m_lock);
    Ending ending;
    if (!m_file.isOpen()) return ending;
    const double frame = 1.0 / m_file.fps();
    ending.whole = m_file.close();
    ending.error = m_file.error();
    ending.keptSeconds = ending.error == ENOENT ? 0 : double(m_file.framesOnDisk()) * frame;
    // The last picture lasts one frame too: at 25 fps, pictures from 10.00 to 13.96 s make 4.00 s.
    ending.askedSeconds = m_lastSeconds - m_firstSeconds + frame;
    return ending;
}

bool ClipRecorder::isRecording() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_file.isOpen();
}

void ClipRecorder::write(const Kept& kept) {
    if (kept.video) {
        // Packets come in decoding order, so a later packet may have an earlier time; the maximum
        // keeps the clip's end from moving back.
        m_lastSeconds = std::max(m_lastSeconds, kept.seconds);
        m_file.writeVideo(kept.packet);
    } else
        m_file.writeAudio(kept.packet);
}

void ClipRecorder::addVideo(const AVPacket* packet, double seconds) {
    std::lock_guard<std::mutex> guard(m_lock);
    keep(packet, seconds, true);
    if (m_file.isOpen()) write(m_history.back());
}

void ClipRecorder::addAudio(const AVPacket* packet) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The time 0 is unused, since only video packets are asked for theirs.
    keep(packet, 0, false);
    if (m_file.isOpen()) write(m_history.back());
}

void ClipRecorder::keep(const AVPacket* packet, double seconds, bool video) {
    const bool key = video && (packet->flags & AV_PKT_FLAG_KEY);
    if (key) {
        // Two groups of pictures are enough: the one on screen and the one being read.
        std::size_t keys = 0;
        // Counted before the new keyframe joins: with keyframes at 0, 2 and 4 s kept and one at 6
        // s arriving, all before 2 s goes.
        for (std::size_t i = m_history.size(); i-- > 0;)
            if (m_history[i].key && ++keys == 2) {
                dropBefore(i);
                break;
            }
    }
    AVPacket* copy = av_packet_clone(packet);
    if (!copy) return;
    m_history.push_back({copy, seconds, video, key});
    // Over the byte limit the oldest packets go, even a keyframe; with none left a clip cannot
    // start until the next one.
    m_historyBytes += std::size_t(copy->size);
    while (m_historyBytes > kMaxHistoryBytes && m_history.size() > 1) dropBefore(1);
}

void ClipRecorder::dropBefore(std::size_t index) {
    for (std::size_t i = 0; i < index && !m_history.empty(); ++i) {
        m_historyBytes -= std::size_t(m_history.front().packet->size);
        av_packet_free(&m_history.front().packet);
        m_history.pop_front();
    }
}

// A running clip stays open and goes on with the packets that follow.
void ClipRecorder::forgetHistory() {
    std::lock_guard<std::mutex> guard(m_lock);
    dropBefore(m_history.size());
}

}  // namespace qmav
