#include "AviRecorder.h"

#include "KeyframeStart.h"
#include "RecordBudget.h"
#include "ThreadReaper.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {
// Frames held across a cut or as the latest picture group: enough for a slow
// caller, bounded so a caller that never comes back costs little.
constexpr std::size_t kHeldBytesLimit = 48u << 20;
constexpr double kHeldSecondsLimit = 60.0;

// A connection that joined a running stream may hand over the last slices of a picture it has
// no reference for glued in front of the next keyframe: a file starts where the keyframe does.
void DropSlicesBeforeKeyframe(AVPacket* keyframe, const AVCodecParameters* video) {
    if (!video || (video->codec_id != AV_CODEC_ID_H264 && video->codec_id != AV_CODEC_ID_HEVC)) return;
    const AnnexBCodec codec = video->codec_id == AV_CODEC_ID_H264 ? AnnexBCodec::H264 : AnnexBCodec::Hevc;
    const std::size_t start = KeyframeStart(keyframe->data, std::size_t(keyframe->size), codec);
    keyframe->data += start;  // within the same (shared) buffer: the source packet stays as it is
    keyframe->size -= int(start);
}

// A packet of an Annex B stream that holds no slice (a lone access unit delimiter left when the
// link dropped, parameter sets alone) is no picture: a player reading it reports a broken frame.
bool HoldsPicture(const AVPacket* frame, const AVCodecParameters* video) {
    if (frame->size <= 0) return false;
    if (!video || (video->codec_id != AV_CODEC_ID_H264 && video->codec_id != AV_CODEC_ID_HEVC)) return true;
    const AnnexBCodec codec = video->codec_id == AV_CODEC_ID_H264 ? AnnexBCodec::H264 : AnnexBCodec::Hevc;
    return HoldsSlice(frame->data, std::size_t(frame->size), codec);
}

bool PictureSizeKnown(const AviStreams& streams) {
    const bool described = streams.video && streams.video->width > 0 && streams.video->height > 0;
    return described || (streams.width > 0 && streams.height > 0);
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A recording's file lies in its day's folder, made here when missing. The folders above it are
// the record start's, made where it found the disk there: a disk that went away since (unmounted,
// its folder moved) took them with it, and making them again here, beside and later, would write
// onto whatever now lies in the disk's place. The start then fails as a file that cannot be made.
bool CreateEmptyFile(const std::string& path) {
    const std::string dayFolder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    if (::mkdir(dayFolder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
}  // namespace

AviRecorder::AviRecorder(int beginMessage, int finishMessage, int errorMessage, Report report)
    : m_beginMessage(beginMessage), m_finishMessage(finishMessage), m_errorMessage(errorMessage),
      m_report(std::move(report)) {}

AviRecorder::~AviRecorder() {
    stop();
    ThreadReaper::Instance().WaitLane(this);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    dropHeld();
}

bool AviRecorder::start(const std::string& path, int seconds, int settleMs) {
    if (path.empty()) return false;
    const auto notBefore = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(settleMs, 0));
    ThreadReaper::Instance().RunInLane(this, [this, path, seconds, notBefore] {
        // A new start while recording goes on in the new file; the one before is closed first, as
        // the new file may be the same.
        endRecording()->close();
        if (!CreateEmptyFile(path)) {
            m_report(m_errorMessage, path);
            return;
        }
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_withoutPicture = {path, 0};
        m_pendingPath = path;
        m_pendingSeconds = seconds > 0 ? seconds : 0;
        m_pendingNotBefore = notBefore;
    });
    return true;
}

void AviRecorder::stop() {
    // The stream thread may be writing a frame, maybe waiting for a disk that stalls, and the
    // file's close writes its index and waits for the disk: the caller (the UI thread ending an
    // alarm recording) waits for neither. The stop comes after the starts handed over before it,
    // and before later ones.
    ThreadReaper::Instance().RunInLane(this, [this] {
        std::unique_ptr<AviFile> file;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            m_carryOver = false;  // a recording stopped is not continued: the next one starts at the present
            file = endRecording();
        }
        file->close();
    });
}

std::unique_ptr<AviFile> AviRecorder::endRecording() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    dropFileWithoutPicture();
    m_pendingPath.clear();
    return std::exchange(m_file, std::make_unique<AviFile>());
}

void AviRecorder::leaveWithoutPicture(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) m_withoutPicture = {path, info.st_size};
    else m_withoutPicture = {};
}

// What may go is the recording's own plain file as the recording left it: never a link put in its
// place, never a file grown since (someone's pictures).
void AviRecorder::dropFileWithoutPicture() {
    if (m_withoutPicture.path.empty()) return;
    struct stat info {};
    if (::lstat(m_withoutPicture.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size == m_withoutPicture.size)
        ::unlink(m_withoutPicture.path.c_str());
    m_withoutPicture = {};
}

bool AviRecorder::isRecording() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_file->isOpen() || !m_pendingPath.empty();
}

void AviRecorder::dropHeld() {
    for (Held& held : m_held) av_packet_free(&held.packet);
    m_held.clear();
    m_heldBytes = 0;
}

void AviRecorder::hold(const AVPacket* packet, double seconds, const AVCodecParameters* video) {
    const bool key = video && (packet->flags & AV_PKT_FLAG_KEY);
    if (key) {
        // Whatever came before is past: a file started from here on begins with this picture
        // group, and one that did not take up a finished file's cut in time no longer continues it.
        m_carryOver = false;
        dropHeld();
    }
    if (m_held.empty() && !key) return;  // held frames always begin with a keyframe
    AVPacket* copy = av_packet_clone(packet);
    if (!copy) return;
    if (m_held.empty()) DropSlicesBeforeKeyframe(copy, video);
    m_held.push_back({copy, seconds, video != nullptr});
    m_heldBytes += size_t(packet->size);
    if (m_heldBytes > kHeldBytesLimit || seconds - m_held.front().seconds > kHeldSecondsLimit) {
        m_carryOver = false;  // a picture group too long to keep: wait for the next keyframe
        dropHeld();
    }
}

bool AviRecorder::openPending(const AviStreams& streams) {
    if (m_pendingPath.empty() || m_held.empty()) return false;
    if (std::chrono::steady_clock::now() < m_pendingNotBefore) return false;
    // A file's header states the picture size. A stream whose size neither its description nor
    // its parameter sets tell (a broken or hostile camera sending garbage) has nothing a player
    // could show: the recording waits for the camera as for a first picture. Opened anyway, the
    // file would fail as a write failure and take the disk, every device's recordings with it,
    // out of service.
    if (!PictureSizeKnown(streams)) return false;
    if (m_budget) {
        std::int64_t bytes = 0;
        for (const Held& held : m_held) bytes += held.packet->size;
        if (!m_budget->BeginFile(bytes, NowMs())) return false;  // waits, gathering, for the budget
        m_overBudget = false;
    }
    const std::string path = m_pendingPath;
    m_pendingPath.clear();
    if (!m_file->open(path, streams, AviFile::Folders::MustExist)) {
        leaveWithoutPicture(path);
        m_report(m_errorMessage, path);
        return false;
    }
    m_withoutPicture = {};  // pictures go into it: it stays, unless it fails before the first is on the disk
    m_seconds = m_pendingSeconds;
    m_report(m_beginMessage, path);
    for (const Held& held : m_held) {
        const bool ok = held.video ? m_file->writeVideo(held.packet) : m_file->writeAudio(held.packet);
        if (!ok) {
            failFile();
            return false;
        }
    }
    // The file's planned length runs from the present picture (the last one written). A file that
    // continues a cut counts from the cut, as the file before it ended there.
    m_uncountedFrames = m_carryOver ? 0 : m_file->framesWritten() - 1;
    m_carryOver = false;
    return true;
}

void AviRecorder::finishFile() {
    const std::string path = m_file->path();
    m_file->close();
    m_report(m_finishMessage, path);
}

void AviRecorder::failFile() {
    const std::string path = m_file->path();
    m_file->close();
    if (m_file->framesOnDisk() == 0) leaveWithoutPicture(path);
    m_report(m_errorMessage, path);
}

void AviRecorder::addVideo(const AVPacket* frame, double seconds, const AviStreams& streams) {
    if (!HoldsPicture(frame, streams.video)) return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const bool key = frame->flags & AV_PKT_FLAG_KEY;
    // The file's length is counted on its frame grid, the way its header reports it.
    const bool cut = m_file->isOpen() && key && m_seconds > 0 &&
                     m_file->framesWritten() - m_uncountedFrames >= std::int64_t(m_seconds) * m_file->fps();
    hold(frame, seconds, streams.video);
    if (cut) {
        // A next file named before the next keyframe (at once by the finish report, or soon
        // after) continues from this cut and loses nothing between the two.
        m_carryOver = true;
        finishFile();
    }
    if (m_file->isOpen()) {
        if (affords(frame, key) && !m_file->writeVideo(frame)) failFile();
    } else {
        openPending(streams);  // writes the held frames, this one included
    }
}

void AviRecorder::addAudio(const AVPacket* packet) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const double seconds = m_held.empty() ? 0 : m_held.back().seconds;
    hold(packet, seconds, nullptr);
    if (m_file->isOpen() && affords(packet, false) && !m_file->writeAudio(packet)) failFile();
}

bool AviRecorder::affords(const AVPacket* packet, bool keyframe) {
    if (!m_budget) return true;
    if (m_overBudget && !keyframe) return false;  // a picture without its reference is no picture
    m_overBudget = !m_budget->SpendBytes(packet->size, NowMs());
    return !m_overBudget;
}

}  // namespace media
