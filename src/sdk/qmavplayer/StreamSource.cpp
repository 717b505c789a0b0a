/*
 * Cuts fed H.264 bytes into whole pictures and decodes them. input() runs the parser on the
 * feeding thread under m_lock, and finished pictures wait in m_queue as packets. next(), on the
 * port's thread, takes one packet at a time, passes it to the clip, decodes it into m_decoded and
 * hands out pictures from there. reset() changes only the locked side and raises m_resets; next()
 * compares that count to throw away pictures decoded from before it. open() must have succeeded
 * before anything is fed.
 */
#include "StreamSource.h"

#include "FileSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <algorithm>
#include <cstring>
#include <vector>

namespace qmav {

namespace {

bool StartsWithStartCode(const unsigned char* data, int length) {
    return (length >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) ||
           (length >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1);
}

}  // namespace

StreamSource::StreamSource(const QM_STREAM_PARAM& description)
    : m_interval(1.0 / (description.frameRate ? description.frameRate : 25)),
      m_width(description.width),
      m_height(description.height) {}

StreamSource::~StreamSource() {
    // clipStreams() gives out m_parameters itself, not a copy, so the clip ends before the
    // parameters are freed.
    m_clip.stop();
    dropQueue();
    // These three calls accept null, so a source whose open() failed halfway is destroyed the same
    // way.
    av_parser_close(m_parser);
    avcodec_free_context(&m_parserContext);
    avcodec_parameters_free(&m_parameters);
}

bool StreamSource::open() {
    m_parameters = avcodec_parameters_alloc();
    if (!m_parameters) return false;
    m_parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    m_parameters->codec_id = AV_CODEC_ID_H264;
    // A size outside the limits does not refuse the stream: the fields stay unset and the decoder
    // reads the size from the stream itself.
    if (PictureSizeAllowed(m_width, m_height)) {
        m_parameters->width = m_width;
        m_parameters->height = m_height;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    m_parserContext = codec ? avcodec_alloc_context3(codec) : nullptr;
    m_parser = av_parser_init(AV_CODEC_ID_H264);
    return m_parserContext && m_parser && m_decoder.open(m_parameters);
}

int StreamSource::input(const unsigned char* data, int length, const QM_FRAME_DESC* frame) {
    // Four bytes are kept for a start code, so the largest unit is 8388608 - 4 = 8388604 bytes.
    if (!data || length <= 0 || length > kCapacityBytes - 4) return QM_ERR_REFUSED;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Both limits are checked before the parser sees a byte, so a refused unit leaves no trace
        // and the caller can feed it again whole.
        if (m_queuedBytes + m_parserBytes + length + 4 > kCapacityBytes) return QM_ERR_BUFFER_FULL;
        if (int(m_queue.size()) >= kMaxPicturesWaiting) return QM_ERR_TOO_MANY_PICTURES;
        const std::uint32_t frameTime = frame ? frame->frameTime : 0;
        // The parser reads past the end of what it is given, so every unit goes in as a copy
        // followed by FFmpeg's zeroed padding, with a start code put in front when it has none.
        std::vector<unsigned char> unit;
        unit.reserve(std::size_t(length) + 4 + AV_INPUT_BUFFER_PADDING_SIZE);
        if (!StartsWithStartCode(data, length)) unit.assign({0, 0, 0, 1});
        unit.insert(unit.end(), data, data + length);
        const int unitLength = int(unit.size());
        unit.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        parse(unit.data(), unitLength, frameTime);
        m_parserBytes += length + 4;
        m_parserHolds = true;
        m_lastInput = std::chrono::steady_clock::now();
    }
    // Called with m_lock released: the woken thread can take units at once, and a callback that
    // asks this source for its state does not deadlock.
    if (m_onInput) m_onInput();
    return 0;
}

// The caller holds m_lock. Null data asks the parser for the picture it still holds and takes a
// single round.
void StreamSource::parse(const unsigned char* data, int length, std::uint32_t frameTime) {
    // The parser may hand out the picture before this unit without taking any of
    // it yet; it is asked again until the unit is used up.
    for (int rounds = 0; (length > 0 || !data) && rounds < 64; ++rounds) {
        uint8_t* out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(m_parser, m_parserContext, &out, &outSize, data, length, frameTime,
                                          AV_NOPTS_VALUE, 0);
        // The picture handed out usually began in an earlier unit, so its time comes from the
        // parser's pts, with the current unit's time only as a fallback.
        if (outSize > 0)
            queuePicture(out, outSize, std::uint32_t(m_parser->pts == AV_NOPTS_VALUE ? frameTime : m_parser->pts),
                         m_parser->key_frame == 1);
        if (!data || used < 0 || (used == 0 && outSize == 0)) break;
        data += used;
        length -= used;
    }
}

void StreamSource::queuePicture(const unsigned char* data, int length, std::uint32_t frameTime, bool key) {
    // Clamped because the picture may include bytes of the unit being parsed, which input() adds
    // only after parse() returns.
    m_parserBytes = std::max(0, m_parserBytes - length);
    if (m_waitForKeyframe && !key) return;  // nothing before a keyframe can be shown
    // Checked before the wait is cleared: a first keyframe refused for its size keeps the wait on,
    // so the pictures that depend on it are dropped too. A width of 0 means not known yet and
    // passes; next() checks the decoded size again.
    if (m_parser->width > 0 && !PictureSizeAllowed(m_parser->width, m_parser->height)) return;
    m_waitForKeyframe = false;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, length) < 0) {
        av_packet_free(&packet);
        return;
    }
    // The parser's output lies in its own buffer or in input()'s temporary unit, neither of which
    // lasts, so the packet needs its own copy.
    std::memcpy(packet->data, data, std::size_t(length));
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    m_queue.push_back({packet, frameTime, key, 0});
    m_queuedBytes += length;
}

void StreamSource::bufferInfo(int& capacity, int& used, int& waiting) const {
    std::lock_guard<std::mutex> guard(m_lock);
    capacity = kCapacityBytes;
    // Includes what the parser holds, so bytes can be in use while no picture is waiting.
    used = m_queuedBytes + m_parserBytes;
    waiting = int(m_queue.size());
}

int StreamSource::picturesWaiting() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_queue.size());
}

void StreamSource::dropQueue() {
    for (Unit& unit : m_queue) av_packet_free(&unit.packet);
    m_queue.clear();
    m_queuedBytes = 0;
}

// The decoder belongs to the port's thread and is left alone here; next() flushes it at the
// following keyframe.
void StreamSource::reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    dropQueue();
    // The parser's half picture belongs to the old position too.
    av_parser_close(m_parser);
    m_parser = av_parser_init(AV_CODEC_ID_H264);
    m_parserHolds = false;
    m_parserBytes = 0;
    m_waitForKeyframe = true;
    ++m_resets;
}

std::uint64_t StreamSource::resetsSoFar() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_resets;
}

// On success the packet belongs to the caller, who frees it.
bool StreamSource::takeUnit(Unit& unit) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Fed units stopped coming: the picture the parser holds is whole.
    if (m_queue.empty() && m_parserHolds && m_parser &&
        std::chrono::steady_clock::now() - m_lastInput >= std::chrono::duration<double>(m_interval)) {
        // At 25 frames a second this comes 40 ms after the last input. Without it the last picture
        // of a feed that stops would stay in the parser.
        parse(nullptr, 0, 0);
        m_parserHolds = false;
        m_parserBytes = 0;
    }
    if (m_queue.empty()) return false;
    unit = m_queue.front();
    // Stamped under the same lock as the take, so no reset can slip in between.
    unit.resets = m_resets;
    m_queue.pop_front();
    m_queuedBytes -= unit.packet->size;
    return true;
}

PictureSource::Fetch StreamSource::next(Picture& out) {
    // Pictures of units taken before a reset belong to the old position: after a seek none of
    // them may follow, also when the reset came while they were being decoded.
    if (m_decodedResets != resetsSoFar()) m_decoded.clear();
    // Loops because a unit may yield no picture, for instance while the decoder is still holding
    // it back.
    while (m_decoded.empty()) {
        Unit unit{};
        if (!takeUnit(unit)) return Fetch::Empty;
        // Clip time counts units and ignores frameTime: at 25 frames a second unit 50, counted
        // from 0, lies at 2.0 s.
        m_clip.addVideo(unit.packet, m_units++ * m_interval);
        if (unit.key) m_decoder.flush();  // a reset may have left the decoder mid-way
        m_decoder.decode(unit.packet, true, [&](const AVFrame* frame) {
            if (!PictureSizeAllowed(frame->width, frame->height)) return;
            Picture picture;
            picture.frame = CloneFrame(frame);
            if (!picture.frame) return;
            picture.frameTime = unit.frameTime;
            picture.number = m_pictures++;
            // Evenly spaced whatever the fed times say, and not restarted by a reset.
            picture.seconds = picture.number * m_interval;
            picture.key = unit.key;
            picture.resets = unit.resets;
            m_decoded.push_back(std::move(picture));
        });
        av_packet_free(&unit.packet);
        m_decodedResets = unit.resets;
        // A reset that comes after this check is still noticed, as each picture carries its count
        // for isStale().
        if (unit.resets != resetsSoFar()) m_decoded.clear();
    }
    out = std::move(m_decoded.front());
    m_decoded.pop_front();
    return Fetch::Picture;
}

media::AviStreams StreamSource::clipStreams() const {
    media::AviStreams streams;
    streams.video = m_parameters;
    streams.width = m_decoder.width() > 0 ? m_decoder.width() : m_width;
    streams.height = m_decoder.height() > 0 ? m_decoder.height() : m_height;
    // The added half rounds to the nearest rate; 1.0 / m_interval may fall just short of a whole
    // number, and plain truncation would then lose a frame.
    streams.fps = int(1.0 / m_interval + 0.5);
    return streams;
}

}  // namespace qmav
