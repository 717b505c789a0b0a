/*
 * Gathers the units given to WriteFrame into one packet per picture and writes each packet to the
 * AVI file. Open only keeps the path and CreateVideoStream creates the file, so both come before
 * the first WriteFrame. A picture is written when a later slice starts the next one, or by
 * CloseStreams at the end; until then m_picture holds it, and m_held the units not yet known to
 * belong to it or to its successor.
 */
#include "AviFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
}

namespace quaylet {

namespace {

constexpr std::uint8_t kStartCode[] = {0, 0, 0, 1};

// The unit without a leading start code of three or four bytes.
std::span<const std::uint8_t> Payload(std::span<const std::uint8_t> unit) {
    if (unit.size() >= 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) return unit.subspan(4);
    if (unit.size() >= 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) return unit.subspan(3);
    return unit;
}

// In H.264, types 1 and 5 are coded slices, 5 being that of an IDR picture, where decoding can
// begin.
bool IsSlice(int type) { return type == 1 || type == 5; }

// Units may arrive with a start code of three bytes, four bytes or none; in the gathered picture
// each gets the four-byte one.
void AppendUnit(QByteArray& units, std::span<const std::uint8_t> payload) {
    units.append(reinterpret_cast<const char*>(kStartCode), sizeof kStartCode);
    units.append(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size()));
}

AVCodecID CodecOf(int codecCode) {
    switch (codecCode) {
    case 0: return AV_CODEC_ID_MPEG4;
    case 2: return AV_CODEC_ID_H263;
    case 3: return AV_CODEC_ID_H264;
    default: return AV_CODEC_ID_NONE;
    }
}

}  // namespace

bool UnitStartsPicture(std::span<const std::uint8_t> unit, bool slicesGathered) {
    const auto payload = Payload(unit);
    if (payload.empty() || !slicesGathered) return false;
    const int type = payload[0] & 0x1F;
    // The macroblock number is Exp-Golomb coded, where 0 is the single bit 1, so the top bit of
    // the byte after the unit header is enough to tell.
    if (IsSlice(type)) return payload.size() > 1 && (payload[1] & 0x80) != 0;  // first_mb_in_slice == 0
    return type == 6 || type == 7 || type == 8 || type == 9;
}

AviFileWriter::~AviFileWriter() { CloseStreams(); }

bool AviFileWriter::Open(const QString& path) {
    m_path = path;
    m_streamCreated = false;
    return true;
}

int AviFileWriter::CreateVideoStream(int width, int height, int codecCode) {
    const AVCodecID codec = CodecOf(codecCode);
    if (codec == AV_CODEC_ID_NONE || m_path.isEmpty()) return -1;
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    if (!parameters) return -1;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = codec;
    parameters->width = width;
    parameters->height = height;
    media::AviStreams streams;
    streams.video = parameters;
    streams.width = width;
    streams.height = height;
    streams.fps = kFramesPerSecond;
    const bool opened = m_file.open(m_path.toStdString(), streams);
    avcodec_parameters_free(&parameters);
    m_streamCreated = opened;
    return opened ? 0 : -1;
}

int AviFileWriter::WriteFrame(std::uint32_t length, const std::uint8_t* data, bool keyFrame) {
    if (!m_streamCreated || m_file.failed()) return -1;
    const std::span<const std::uint8_t> unit(data, length);
    const auto payload = Payload(unit);
    if (payload.empty()) return 0;
    const bool slice = IsSlice(payload[0] & 0x1F);
    const bool starts = UnitStartsPicture(unit, m_slicesGathered);
    // Some cameras repeat the parameter sets before every slice of a key picture: only the next
    // slice tells whether held units open a new picture or belong to this one.
    if (!slice && (starts || !m_held.isEmpty())) {
        // Once one unit is held, the non-slice units after it are held too, which keeps them in
        // the order they came.
        AppendUnit(m_held, payload);
        m_heldKey = m_heldKey || keyFrame;
        return 0;
    }
    // Only a slice can get here with starts set, and it settles where the held units go. After
    // SPS, PPS, slice, SPS, PPS, a slice at macroblock 0 writes the first three as one picture and
    // the held two lead the next. Any other slice draws them into the current picture.
    if (starts && !writePicture()) return -1;
    m_picture.append(m_held);
    m_pictureKey = m_pictureKey || m_heldKey;
    m_held.clear();
    m_heldKey = false;
    AppendUnit(m_picture, payload);
    m_pictureKey = m_pictureKey || keyFrame || (payload[0] & 0x1F) == 5;
    if (slice) m_slicesGathered = true;
    return 0;
}

bool AviFileWriter::writePicture() {
    if (m_picture.isEmpty()) return true;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(m_picture.size())) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::copy(m_picture.cbegin(), m_picture.cend(), packet->data);
    if (m_pictureKey) packet->flags |= AV_PKT_FLAG_KEY;
    const bool written = m_file.writeVideo(packet);
    av_packet_free(&packet);
    if (written) {
        ++m_frames;
        m_bytes += std::uint64_t(m_picture.size());
    }
    // Gathering begins afresh even after a refused write, so CloseStreams does not try the same
    // picture again.
    m_picture.clear();
    m_pictureKey = false;
    m_slicesGathered = false;
    return written;
}

bool AviFileWriter::CloseStreams() {
    m_picture.append(m_held);  // units after the last slice end the last picture
    m_held.clear();
    m_heldKey = false;
    bool whole = !m_streamCreated || m_picture.isEmpty() || writePicture();
    // close() stands first so that it runs even when the last picture failed; the other way round,
    // && would skip it.
    whole = m_file.close() && whole;
    m_streamCreated = false;
    m_picture.clear();
    m_pictureKey = false;
    m_slicesGathered = false;
    m_bytes = 0;
    return whole;
}

}  // namespace quaylet
