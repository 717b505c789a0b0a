/*
 * Reads a recording, from a local file or over HTTP, and turns it into pictures and sound with
 * times counted from the stream's start. Opening must succeed before anything else is asked: it
 * picks the streams, settles the length and decodes ahead until a first picture is found. After
 * that each packet goes to the clip recorder and then to its decoder, whose output waits in queues
 * until it is fetched. A seek empties those queues and the clip's history and decodes forward
 * again from a keyframe.
 */
#include "FileSource.h"

#include "RecordLength.h"
#include "sdk/media/AudioOutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace qmav {

namespace {

// Counting pictures reads the file: a file whose length no header tells is counted only
// this far, so opening a large damaged file does not read all of it.
constexpr long long kCountBytesLimit = 64LL * 1024 * 1024;
// Packets read at open in search of a first picture.
constexpr int kFirstPicturePackets = 500;

// A file that cannot be examined gives -1, which totalSeconds then treats as not grown.
long long FileBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

// The added millisecond keeps a rounding error from costing a whole second: 9.9999 gives 10, while
// 9.96 still gives 9.
int WholeSeconds(double seconds) { return int(std::floor(seconds + 1e-3)); }

}  // namespace

// Asked for the size in the file's header and again for each decoded frame, as the size can change
// within a stream. The product is taken in 64 bits so it cannot overflow an int.
bool PictureSizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           (long long)width * height <= kMaxPicturePixels;
}

FileSource::~FileSource() {
    // The clip is ended while the input is still open, because the stream parameters given out for
    // it belong to the input. The FFmpeg calls below accept null, so an open that failed halfway
    // is cleaned up here as well.
    m_clip.stop();
    m_decoded.clear();
    av_packet_free(&m_packet);
    avformat_close_input(&m_input);
}

// FFmpeg asks this during blocking work; 1 makes the running call give up with an error.
int FileSource::interruptCallback(void* self) {
    return static_cast<const FileSource*>(self)->m_interrupted.load() ? 1 : 0;
}

// FFmpeg opens whatever a name says (http, concat, a pipe ...): a local name goes in as a file,
// and each origin may use only its own protocols, nested opens of the demuxer included.
int FileSource::openInput(AVFormatContext** input, const std::string& path) const {
    *input = avformat_alloc_context();
    // The context is made by hand so that the interrupt callback already covers the opening
    // itself. When opening fails, FFmpeg frees the context and sets the pointer to null.
    if (!*input) return AVERROR(ENOMEM);
    (*input)->interrupt_callback.callback = &FileSource::interruptCallback;
    (*input)->interrupt_callback.opaque = const_cast<FileSource*>(this);
    AVDictionary* options = nullptr;
    const bool local = m_origin == Origin::LocalFile;
    av_dict_set(&options, "protocol_whitelist", local ? "file" : "http,tcp", 0);
    if (!m_headers.empty()) av_dict_set(&options, "headers", m_headers.c_str(), 0);
    // FFmpeg counts this in microseconds: 5000 ms becomes 5000000.
    if (m_timeoutMs > 0) av_dict_set_int(&options, "rw_timeout", m_timeoutMs * 1000LL, 0);
    const std::string name = local ? "file:" + path : path;
    const int result = avformat_open_input(input, name.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    return result;
}

bool FileSource::open(const std::string& path, Origin origin, const std::string& headers, int timeoutMs) {
    m_origin = origin;
    m_headers = headers;
    m_timeoutMs = timeoutMs;
    if (openInput(&m_input, path) < 0) return false;
    if (avformat_find_stream_info(m_input, nullptr) < 0) return false;
    m_video = av_find_best_stream(m_input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video < 0) return false;  // sound alone is no recording to show
    const AVStream* video = m_input->streams[m_video];
    if (!PictureSizeAllowed(video->codecpar->width, video->codecpar->height)) return false;
    if (!m_decoder.open(video->codecpar)) return false;
    const int audio = av_find_best_stream(m_input, AVMEDIA_TYPE_AUDIO, -1, m_video, nullptr, 0);
    // The sound decoder is opened only as a trial: a stream it cannot decode leaves m_audio unset,
    // and the file plays without sound.
    if (audio >= 0 && m_sound.open(m_input->streams[audio]->codecpar)) m_audio = audio;
    m_sound.close();  // opened again when sound is wanted
    AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    // A rate outside 1 to 240 is not believed and m_interval keeps its earlier value; 25 pictures
    // a second give 0.04 s.
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1 && av_q2d(rate) <= 240) m_interval = 1.0 / av_q2d(rate);
    m_packet = av_packet_alloc();
    if (!m_packet) return false;
    m_path = path;
    m_localAvi = std::strstr(m_input->iformat->name, "avi") != nullptr && m_origin == Origin::LocalFile;
    // The size is taken before the length is read, so that growth in between is noticed by a later
    // totalSeconds.
    m_sizeAtLength = m_localAvi ? FileBytes(path) : -1;
    m_totalSeconds = readTotalSeconds(path);
    return m_totalSeconds && holdsAPicture();
}

bool FileSource::holdsAPicture() {
    // What is decoded here stays in m_decoded and is what next hands out first, so no picture is
    // lost to the test.
    for (int packets = 0; m_decoded.empty() && packets < kFirstPicturePackets; ++packets)
        if (!readPacket()) break;
    // A decoder may hold pictures back until it is told that no more packets come, so a very short
    // file can show its first one only now.
    if (m_decoded.empty()) m_decoder.drain([this](const AVFrame* frame) { collect(frame); });
    if (m_decoded.empty()) return false;
    m_soundQueue.clear();
    return true;
}

std::optional<int> FileSource::totalSeconds() const {
    std::lock_guard<std::mutex> guard(m_lengthLock);
    if (!m_localAvi) return m_totalSeconds;
    const long long bytes = FileBytes(m_path);
    // The header is read again only when the file has grown, as while it is still being recorded.
    // The length can then only rise: at 12 s, a header telling 15.2 s makes it 15.
    if (bytes <= m_sizeAtLength) return m_totalSeconds;
    m_sizeAtLength = bytes;
    media::AviVideoHeader header;
    if (!media::ReadAviVideoHeaderFromFile(m_path, header)) return m_totalSeconds;
    if (const auto seconds = HeaderSeconds(header, bytes))
        if (!m_totalSeconds || WholeSeconds(*seconds) > *m_totalSeconds) m_totalSeconds = WholeSeconds(*seconds);
    return m_totalSeconds;
}

// FFmpeg's length, unless it only guessed it from the bit rate.
std::optional<double> FileSource::demuxerSeconds() const {
    if (m_input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
    const AVStream* video = m_input->streams[m_video];
    if (video->duration > 0 && video->duration != AV_NOPTS_VALUE) return double(video->duration) * av_q2d(video->time_base);
    // The whole file's duration is in FFmpeg's own unit, AV_TIME_BASE to the second, not in the
    // stream's time base.
    if (m_input->duration > 0) return double(m_input->duration) / AV_TIME_BASE;
    return std::nullopt;
}

// A raw stream has no length of its own, nor has an AVI whose header and FFmpeg both
// fail: its pictures are counted, as far as the count's limit.
std::optional<int> FileSource::countPictures(const std::string& path) const {
    // A second context does the counting, so the reading position of m_input does not move.
    AVFormatContext* scan = nullptr;
    if (openInput(&scan, path) < 0) return std::nullopt;
    AVPacket* packet = av_packet_alloc();
    long long pictures = 0;
    while (packet && av_read_frame(scan, packet) >= 0) {
        if (packet->stream_index == m_video) ++pictures;
        // Read before the unref, which resets the packet's fields. When the limit ends the count,
        // the length covers only the part read.
        const bool farEnough = packet->pos > kCountBytesLimit;
        av_packet_unref(packet);
        if (farEnough) break;
    }
    av_packet_free(&packet);
    avformat_close_input(&scan);
    // 1500 pictures at 0.04 s make 60 seconds.
    return WholeSeconds(double(pictures) * m_interval);
}

std::optional<int> FileSource::readTotalSeconds(const std::string& path) const {
    LengthClues clues;
    clues.demuxerSeconds = demuxerSeconds();
    clues.frameInterval = m_interval;
    clues.fileBytes = m_input->pb ? avio_size(m_input->pb) : -1;
    media::AviVideoHeader header;
    if (m_localAvi && media::ReadAviVideoHeaderFromFile(path, header)) clues.header = header;
    // Without this, the -1 of an unknown size would look like a file smaller than any length
    // needs.
    if (clues.fileBytes < 0) clues.fileBytes = std::numeric_limits<long long>::max();  // a stream of unknown size
    if (const auto seconds = ChooseLength(clues)) return WholeSeconds(*seconds);
    return countPictures(path);
}

media::AviStreams FileSource::clipStreams() const {
    media::AviStreams streams;
    const AVStream* video = m_input->streams[m_video];
    // The parameters are borrowed from m_input and stay valid only while it is open.
    streams.video = video->codecpar;
    streams.width = m_decoder.width();
    streams.height = m_decoder.height();
    // The clip takes a whole number of pictures a second, so 29.97 becomes 30.
    streams.fps = int(std::lround(1.0 / m_interval));
    if (m_audio >= 0) streams.audio = m_input->streams[m_audio]->codecpar;
    return streams;
}

double FileSource::secondsOf(int streamIndex, long long timestamp) const {
    const AVStream* stream = m_input->streams[streamIndex];
    // Streams need not begin at 0: with a time base of 1/90000 and a start of 9000, the stamp
    // 99000 is 1.0 s.
    const long long start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return double(timestamp - start) * av_q2d(stream->time_base);
}

bool FileSource::readPacket() {
    // Any read error ends the file: a file cut short plays to its last whole packet.
    if (av_read_frame(m_input, m_packet) < 0) return false;
    if (m_packet->stream_index == m_video)
        onVideoPacket(m_packet);
    else if (m_packet->stream_index == m_audio)
        onAudioPacket(m_packet);
    // The packet is reused for the next read, so its data must be released here, after the
    // handlers are done with it.
    av_packet_unref(m_packet);
    return true;
}

void FileSource::onVideoPacket(const AVPacket* packet) {
    const long long stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    // A packet without any stamp is placed one interval after the last decoded picture: 2.00 s
    // gives 2.04 at 25 fps.
    const double packetSeconds = stamp != AV_NOPTS_VALUE ? secondsOf(m_video, stamp) : m_lastPictureSeconds + m_interval;
    m_clip.addVideo(packet, packetSeconds);
    m_decoder.decode(packet, true, [this](const AVFrame* frame) { collect(frame); });
}

void FileSource::collect(const AVFrame* frame) {
    if (!PictureSizeAllowed(frame->width, frame->height)) return;
    Picture picture;
    // The decoder goes on using its frame, so the queue needs one of its own.
    picture.frame = CloneFrame(frame);
    if (!picture.frame) return;
    const long long stamp = frame->best_effort_timestamp;
    picture.seconds = stamp != AV_NOPTS_VALUE ? secondsOf(m_video, stamp) : m_lastPictureSeconds + m_interval;
    picture.key = frame->key_frame;
    m_lastPictureSeconds = picture.seconds;
    m_decoded.push_back(std::move(picture));
}

void FileSource::onAudioPacket(const AVPacket* packet) {
    // The clip gets the sound even when playback is muted.
    m_clip.addAudio(packet);
    if (!m_soundWanted) {
        if (m_sound.isOpen()) m_sound.close();
        m_soundQueue.clear();
        return;
    }
    if (!m_sound.isOpen() && !m_sound.open(m_input->streams[m_audio]->codecpar)) return;
    const std::vector<std::int16_t>& samples = m_sound.decode(packet);
    if (samples.empty()) return;
    const long long stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    AudioChunk chunk;
    // Sound without a stamp is placed at the last decoded picture, so it is due about when that is
    // shown.
    chunk.seconds = stamp != AV_NOPTS_VALUE ? secondsOf(m_audio, stamp) : m_lastPictureSeconds;
    chunk.samples = samples;
    m_soundQueue.push_back(std::move(chunk));
}

std::vector<AudioChunk> FileSource::takeSound(double upToSeconds) {
    std::vector<AudioChunk> due;
    // Chunks are in reading order, and the first one not yet due ends the search.
    while (!m_soundQueue.empty() && m_soundQueue.front().seconds <= upToSeconds) {
        due.push_back(std::move(m_soundQueue.front()));
        m_soundQueue.pop_front();
    }
    return due;
}

PictureSource::Fetch FileSource::next(Picture& out) {
    // One packet may give no picture or several, hence the loop. At the file's end the drained
    // pictures are still handed out first; End comes once the queue is empty and repeats until a
    // seek clears m_ended.
    while (m_decoded.empty()) {
        if (m_ended) return Fetch::End;
        if (!readPacket()) {
            m_decoder.drain([this](const AVFrame* frame) { collect(frame); });
            m_ended = true;
        }
    }
    out = std::move(m_decoded.front());
    m_decoded.pop_front();
    return Fetch::Picture;
}

bool FileSource::rewind() {
    const AVStream* video = m_input->streams[m_video];
    const long long start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    if (av_seek_frame(m_input, m_video, start, AVSEEK_FLAG_BACKWARD) >= 0) return true;
    // Where seeking by time fails, the jump goes to the first byte instead.
    return av_seek_frame(m_input, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
}

bool FileSource::seek(double seconds, Picture& out) {
    const AVStream* video = m_input->streams[m_video];
    const long long start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    // The reverse of secondsOf: 2.5 s with a time base of 1/90000 and a start of 9000 is 234000.
    const long long target = start + std::llround(seconds / av_q2d(video->time_base));
    m_decoded.clear();
    m_soundQueue.clear();
    m_clip.forgetHistory();
    if (av_seek_frame(m_input, m_video, target, AVSEEK_FLAG_BACKWARD) < 0 && !rewind()) return false;
    // Clears what the decoder holds from the old position and lets it take packets again after a
    // drain.
    m_decoder.flush();
    m_ended = false;
    // From the keyframe before, decode on to the picture due at that time.
    Picture last;
    Picture picture;
    while (next(picture) == Fetch::Picture) {
        // Half an interval of tolerance picks the nearest picture: at 0.04 s apart, a seek to 0.97
        // takes the one at 0.96, a seek to 1.00 the one at 1.00.
        if (picture.seconds + m_interval / 2 >= seconds) {
            out = std::move(picture);
            while (!m_soundQueue.empty() && m_soundQueue.front().seconds < out.seconds - m_interval) m_soundQueue.pop_front();
            return true;
        }
        last = std::move(picture);
    }
    if (!last.frame) return false;
    out = std::move(last);  // past the end: the last picture
    return true;
}

}  // namespace qmav
