/*
 * Demuxes a recording with libavformat and turns its H.264 packets into numbered, timed units.
 * open finds the video stream, works out the rates and queues the parameter sets; next then drains
 * m_pending and calls readPicture whenever the queue is empty. Seeking and protocolBytes move the
 * demuxer, clear the queue and put the parameter sets in front again, so queue, demuxer position
 * and m_lastNumber must change together.
 */
#include "sdk/ferrimo/RecordUnitReader.h"

#include "sdk/ferrimo/H264Units.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ferrimo {

RecordUnitReader::~RecordUnitReader() { close(); }

void RecordUnitReader::close() {
    // avformat_close_input also sets the pointer to null, so close can be called repeatedly and
    // next returns false afterwards.
    if (m_context) avformat_close_input(&m_context);
    m_pending.clear();
    m_stream = -1;
}

bool RecordUnitReader::open(const QString& path) {
    close();
    // A record file of the local tree, read as a file whatever its name looks like.
    const QByteArray native = "file:" + QFile::encodeName(path);
    AVDictionary* options = nullptr;
    // Limits libavformat to local files, whatever the content of the recording refers to.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&m_context, native.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    m_stream = av_find_best_stream(m_context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0 || m_context->streams[m_stream]->codecpar->codec_id != AV_CODEC_ID_H264) {
        close();
        return false;
    }
    const AVStream* stream = m_context->streams[m_stream];
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = {25, 1};
    const double fps = av_q2d(rate);
    // Turns stream timestamps into picture counts: with a time base of 1/25 s and 25 fps it is 1,
    // with 1/1000 s it is 0.025.
    m_framesPerTick = av_q2d(stream->time_base) * fps;
    const AVCodecParameters* codec = stream->codecpar;
    m_parameterSets = ParameterSetUnits({codec->extradata, static_cast<size_t>(std::max(codec->extradata_size, 0))});

    m_info = {};
    m_info.fileSize = static_cast<std::uint32_t>(std::min<qint64>(QFileInfo(path).size(), 0xFFFFFFFFll));
    // Kept in thousandths of a picture per second, so 25 fps is stored as 25000 and 29.97 as
    // 29970.
    m_info.frameRate = static_cast<std::uint32_t>(std::lround(fps * 1000));
    m_info.width = static_cast<std::uint32_t>(std::max(codec->width, 0));
    m_info.height = static_cast<std::uint32_t>(std::max(codec->height, 0));
    std::int64_t frames = stream->nb_frames;
    // Without a picture count in the container, the number is estimated from the duration.
    if (frames <= 0 && stream->duration > 0) frames = std::llround(stream->duration * m_framesPerTick);
    m_info.last = static_cast<std::uint32_t>(std::max<std::int64_t>(frames, 0));
    queueParameterSets(1);
    return true;
}

std::int32_t RecordUnitReader::timeMsOf(std::uint32_t number) const {
    const std::uint32_t rate = m_info.frameRate ? m_info.frameRate : 25000;
    // Numbers start at 1, so callers must not pass 0. At a rate of 25000, picture 26 gives 25 *
    // 1000000 / 25000 = 1000 ms. The product is formed in 64 bits because it soon exceeds 32.
    return static_cast<std::int32_t>(std::int64_t(number - 1) * 1000000 / rate);
}

void RecordUnitReader::queueParameterSets(std::uint32_t number) {
    for (const auto& set : m_parameterSets) {
        RecordUnit unit;
        unit.header = {1, static_cast<std::uint32_t>(set.size()), 1, number, timeMsOf(number)};
        unit.data = set;
        m_pending.push_back(std::move(unit));
    }
}

// Reads packets up to the next picture of the video stream and queues its units.
bool RecordUnitReader::readPicture() {
    AVPacket* packet = av_packet_alloc();
    bool queued = false;
    while (!queued && av_read_frame(m_context, packet) >= 0) {
        if (packet->stream_index == m_stream && packet->size > 0) {
            const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            std::uint32_t number = m_lastNumber + 1;
            // The timestamp decides the number, so it stays right after a seek: a timestamp worth
            // 24 pictures is number 25, and negative ones become 1. Only a packet with no
            // timestamp counts on from the last number.
            if (ts != AV_NOPTS_VALUE) number = static_cast<std::uint32_t>(std::max<std::int64_t>(std::llround(ts * m_framesPerTick), 0) + 1);
            m_lastNumber = number;
            const std::uint32_t key = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
            for (UnitSpan span : SplitAnnexB({packet->data, static_cast<size_t>(packet->size)})) {
                if (span.size() > nvr::kMaxDownloadFrame) continue;  // no client takes it whole
                RecordUnit unit;
                unit.header = {1, static_cast<std::uint32_t>(span.size()), key, number, timeMsOf(number)};
                unit.data.assign(span.begin(), span.end());
                m_pending.push_back(std::move(unit));
                // Set only when a unit was really kept, so a packet whose units are all dropped
                // does not look like the end of the file.
                queued = true;
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return queued;
}

bool RecordUnitReader::next(RecordUnit& unit) {
    if (!m_context) return false;
    if (m_pending.empty() && !readPicture()) return false;
    unit = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
}

bool RecordUnitReader::seekSeconds(std::uint32_t seconds) {
    if (!m_context || m_framesPerTick <= 0) return false;
    const double frame = seconds * (m_info.frameRate ? m_info.frameRate : 25000) / 1000.0;
    // Ten seconds at 25 fps is frame 250, divided by pictures per tick to get the stream's own
    // timestamp.
    const auto ts = static_cast<std::int64_t>(frame / m_framesPerTick);
    if (av_seek_frame(m_context, m_stream, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Done only after the seek succeeded; a failed seek leaves the queued units in place.
    m_pending.clear();
    m_lastNumber = static_cast<std::uint32_t>(frame);
    // The parameter sets carry the number of the position asked for, while the pictures after them
    // take theirs from their timestamps.
    queueParameterSets(m_lastNumber + 1);
    return true;
}

// Counts from the current position, so it covers the whole file only when called before any next
// or seek. The cost is one full read of the file.
std::uint64_t RecordUnitReader::protocolBytes() {
    std::uint64_t total = 0;
    RecordUnit unit;
    while (next(unit)) total += nvr::kHeaderSize + nvr::kFrameHeaderSize + unit.data.size();
    av_seek_frame(m_context, m_stream, 0, AVSEEK_FLAG_BACKWARD);
    m_pending.clear();
    m_lastNumber = 0;
    queueParameterSets(1);
    return total;
}

}  // namespace ferrimo
