#include "AviFile.h"

#include "AviHeader.h"
#include "AviRepair.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace media {

namespace {

bool AudioFitsAvi(const AVCodecParameters* audio) {
    if (!audio) return false;
    switch (audio->codec_id) {
    case AV_CODEC_ID_PCM_ALAW:
    case AV_CODEC_ID_PCM_MULAW:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_MP3:
        return audio->sample_rate > 0;
    default:
        return false;
    }
}

// The system's error number in an FFmpeg result; EIO for FFmpeg's own codes.
int ErrorOfAv(int result) {
    const int error = AVUNERROR(result);
    return error > 0 && error < 4096 ? error : EIO;
}

// A write the system took only in part, with no error: the disk filled up, or it broke.
int FullOrBroken(int fd) {
    struct statvfs disk {};
    return fstatvfs(fd, &disk) == 0 && disk.f_bavail == 0 ? ENOSPC : EIO;
}

// The frame count the file's video stream header gives; 0 when it cannot be read.
std::int64_t FramesInHeader(int fd) {
    unsigned char head[1024];
    const ssize_t got = pread(fd, head, sizeof head, 0);
    AviVideoHeader header;
    return got > 0 && ReadAviVideoHeader(head, std::size_t(got), header) ? header.length : 0;
}

void WriteLe32At(int fd, long offset, std::uint32_t value) {
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    if (pwrite(fd, bytes, 4, offset) != 4) return;  // the next rewrite or the close tries again
}

}  // namespace

AviFile::~AviFile() { close(); }

bool AviFile::open(const std::string& path, const AviStreams& streams, Folders folders) {
    close();
    m_error = 0;
    m_framesOnDisk = 0;
    if (!streams.video) return false;
    if (folders == Folders::Make) QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    if (avformat_alloc_output_context2(&m_context, nullptr, "avi", path.c_str()) < 0) return false;
    m_path = path;
    m_fps = std::clamp(streams.fps, 1, 240);

    AVStream* video = avformat_new_stream(m_context, nullptr);
    if (!video || avcodec_parameters_copy(video->codecpar, streams.video) < 0) {
        close();
        return false;
    }
    video->codecpar->codec_tag = 0;
    if (video->codecpar->width <= 0) video->codecpar->width = streams.width;
    if (video->codecpar->height <= 0) video->codecpar->height = streams.height;
    video->time_base = AVRational{1, m_fps};

    if (AudioFitsAvi(streams.audio)) {
        AVStream* audio = avformat_new_stream(m_context, nullptr);
        if (audio && avcodec_parameters_copy(audio->codecpar, streams.audio) >= 0) {
            audio->codecpar->codec_tag = 0;
            const int channels = std::max(audio->codecpar->ch_layout.nb_channels, 1);
            if (audio->codecpar->block_align <= 0 && audio->codecpar->codec_id != AV_CODEC_ID_AAC)
                audio->codecpar->block_align = channels;  // G.711: one byte per sample and channel
            m_audioBlockAlign = std::max(audio->codecpar->block_align, 1);
            audio->time_base = AVRational{1, audio->codecpar->sample_rate};
            m_audioIndex = audio->index;
        }
    }

    // Written as a file whatever the name looks like: never a URL FFmpeg would send it to.
    const std::string fileName = "file:" + path;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&m_context->pb, fileName.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    const int header = opened < 0 ? opened : avformat_write_header(m_context, nullptr);
    if (header < 0) {
        close();
        m_error = ErrorOfAv(header);
        return false;
    }
    m_headerWritten = true;
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) fail(errno);
    if (m_failed || !flushToDisk() || !locateHeaderFields()) {
        const int error = m_error;
        close();
        m_error = error;
        return false;
    }
    patchHeader();
    return true;
}

bool AviFile::locateHeaderFields() {
    unsigned char head[1024];
    const ssize_t got = pread(m_fd, head, sizeof head, 0);
    if (got <= 0) return false;
    m_vidsAt = FindVideoStreamHeader(head, size_t(got));
    for (ssize_t i = 0; i + 4 <= got; ++i)
        if (std::memcmp(head + i, "avih", 4) == 0) {
            m_avihAt = long(i) + 8;  // past the chunk's tag and size
            break;
        }
    return m_vidsAt >= 0 && size_t(m_vidsAt) + 36 <= size_t(got);
}

// Rate and scale as rate / 1,000,000 frames a second; the frame count as far as
// the file holds them whole, so the count never claims frames that are not on disk.
// The header lies in the file's first, long written bytes: rewriting it in place
// needs no new room even on a full disk.
void AviFile::patchHeader() {
    if (m_fd < 0 || m_vidsAt < 0) return;
    WriteLe32At(m_fd, m_vidsAt + 20, kAviRateScale);
    WriteLe32At(m_fd, m_vidsAt + 24, std::uint32_t(m_fps) * kAviRateScale);
    WriteLe32At(m_fd, m_vidsAt + 32, std::uint32_t(m_framesOnDisk));
    if (m_avihAt >= 0) WriteLe32At(m_fd, m_avihAt + 16, std::uint32_t(m_framesOnDisk));
    m_framesAtLastPatch = m_nextFrame;
}

// A short write is not an error to the muxer's output layer: the bytes after it are
// simply gone. The file's size tells whether all of them arrived. A file removed while
// written (its folder deleted, a disk unmounted lazily) takes bytes no one will read.
bool AviFile::flushToDisk() {
    if (m_failed || !m_context || !m_context->pb) return false;
    avio_flush(m_context->pb);
    struct stat info {};
    if (m_context->pb->error < 0) return fail(ErrorOfAv(m_context->pb->error));
    if (fstat(m_fd, &info) != 0) return fail(errno);
    if (info.st_nlink == 0) return fail(ENOENT);
    if (info.st_size < avio_tell(m_context->pb)) return fail(FullOrBroken(m_fd));
    m_framesOnDisk = m_nextFrame;
    return true;
}

bool AviFile::fail(int error) {
    m_failed = true;
    if (m_error == 0) m_error = error ? error : EIO;
    return false;
}

bool AviFile::writeVideo(const AVPacket* frame) {
    if (!m_context || m_failed) return false;
    // Each picture takes the next slot, whatever its time: an empty slot left for a gap would
    // be counted in the file's length by every player, yet holds no picture, so a file with
    // gaps would claim more time than it can show (a dropped link left many such slots).
    const std::int64_t index = m_nextFrame;
    AVPacket* packet = av_packet_clone(frame);
    if (!packet) return false;
    packet->stream_index = 0;
    packet->pts = packet->dts = index;
    packet->duration = 1;
    packet->pos = -1;
    const int result = av_write_frame(m_context, packet);
    av_packet_free(&packet);
    if (result < 0) return fail(ErrorOfAv(result));
    m_nextFrame = index + 1;
    if (m_nextFrame - m_framesAtLastPatch >= m_fps) {
        if (!flushToDisk()) return false;
        patchHeader();
    }
    return true;
}

bool AviFile::writeAudio(const AVPacket* source) {
    if (m_failed) return false;
    if (!m_context || m_audioIndex < 0 || m_nextFrame == 0) return m_context != nullptr;
    AVPacket* packet = av_packet_clone(source);
    if (!packet) return false;
    const AVCodecParameters* par = m_context->streams[m_audioIndex]->codecpar;
    const std::int64_t samples = par->codec_id == AV_CODEC_ID_AAC ? 1024 : packet->size / m_audioBlockAlign;
    packet->stream_index = m_audioIndex;
    packet->pts = packet->dts = m_audioSamples;
    packet->duration = samples;
    packet->pos = -1;
    m_audioSamples += samples;
    const int result = av_write_frame(m_context, packet);
    av_packet_free(&packet);
    return result >= 0 || fail(ErrorOfAv(result));
}

bool AviFile::close() {
    bool whole = !m_failed;
    if (m_context) {
        // A failed file gets no trailer: the muxer would write sizes and an index of the
        // bytes it was handed, not of those on disk. It is closed from what the disk holds.
        if (m_context->pb && m_headerWritten && !m_failed) {
            const int trailer = av_write_trailer(m_context);
            whole = (trailer >= 0 || fail(ErrorOfAv(trailer))) && flushToDisk();
            patchHeader();  // the trailer writes the muxer's own rate; ours stands
            // Whole only once it is on the disk itself, not in the system's buffers.
            if (whole && ::fsync(m_fd) != 0) whole = fail(errno);
        }
        if (m_context->pb) avio_closep(&m_context->pb);
        avformat_free_context(m_context);
        m_context = nullptr;
        if (m_failed && m_headerWritten && m_fd >= 0) {
            CloseCutAviInPlace(m_fd);
            m_framesOnDisk = FramesInHeader(m_fd);  // what the cut file holds, as a player counts it
        }
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_headerWritten = false;
    m_vidsAt = m_avihAt = -1;
    m_audioIndex = -1;
    m_nextFrame = m_audioSamples = m_framesAtLastPatch = 0;
    m_failed = false;
    return whole;
}

}  // namespace media
