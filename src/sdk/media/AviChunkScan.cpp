/*
 * Walks a record file's RIFF structure with positioned reads and collects its headers and whole
 * stream chunks, also when the file was never closed. ScanAviFile runs a Scanner over the
 * top-level lists of each RIFF part. The header list has to come first: walkMovi matches chunks to
 * the streams walkHeaders found, and isKey needs their compression code. The walkers share one
 * AviLayout and fill it as they go. AviFileIsWhole is a separate, cheaper check that follows only
 * the outermost sizes.
 */
#include "AviChunkScan.h"

#include "KeyframeStart.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

constexpr std::uint32_t kUnknownSize = 0xffffffffu;  // what a list's size says until it is closed
constexpr std::size_t kKeySniffBytes = 1024;         // parameter sets and SEI stand before the slice

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// pread leaves the descriptor's own position alone. A short read counts as failure, so no caller
// goes on with a half-filled buffer.
bool ReadAt(int fd, std::uint64_t at, unsigned char* into, std::size_t bytes) {
    return pread(fd, into, bytes, off_t(at)) == ssize_t(bytes);
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "00dc", "01wb" ...: the stream number, or -1 for any other tag.
int StreamOfTag(std::uint32_t tag) {
    const unsigned char c[4] = {static_cast<unsigned char>(tag), static_cast<unsigned char>(tag >> 8),
                                static_cast<unsigned char>(tag >> 16), static_cast<unsigned char>(tag >> 24)};
    if (!IsDigit(c[0]) || !IsDigit(c[1])) return -1;
    // The shift drops the two digits and leaves the kind: "01wb" is compared by its "wb", then
    // gives stream 0 * 10 + 1 = 1.
    const std::uint32_t kind = tag >> 16;
    if (kind != (AviTag("00dc") >> 16) && kind != (AviTag("00db") >> 16) && kind != (AviTag("00wb") >> 16) &&
        kind != (AviTag("00pc") >> 16))
        return -1;
    return (c[0] - '0') * 10 + (c[1] - '0');
}

// Chunks a "movi" list may hold besides stream data: padding and per-stream index pieces.
bool IsSkippableInMovi(std::uint32_t tag) {
    // The low 16 bits are the tag's first two characters, so "ix" matches whatever stream number
    // follows it.
    return tag == AviTag("JUNK") || (tag & 0xffff) == (AviTag("ix00") & 0xffff);
}

bool CodecOf(std::uint32_t compression, AnnexBCodec& codec) {
    for (const char* h264 : {"H264", "h264", "X264", "x264", "avc1", "AVC1"})
        if (compression == AviTag(h264)) {
            codec = AnnexBCodec::H264;
            return true;
        }
    for (const char* hevc : {"HEVC", "hevc", "H265", "h265", "hvc1", "hev1"})
        if (compression == AviTag(hevc)) {
            codec = AnnexBCodec::Hevc;
            return true;
        }
    return false;
}

class Scanner {
public:
    Scanner(int fd, AviLayout& layout) : m_fd(fd), m_layout(layout) {}

    void run() {
        unsigned char head[12];
        if (!ReadAt(m_fd, 0, head, 12) || Le32(head) != AviTag("RIFF") || Le32(head + 8) != AviTag("AVI ")) return;
        std::uint64_t riffEnd = listEnd(0, Le32(head + 4));
        bool cut = !walkTopLevel(12, riffEnd);
        // Further RIFF "AVIX" parts of a file past 1 GB, each with its own "movi" list.
        while (!cut && riffEnd + 12 <= m_layout.fileSize) {
            // Each part starts where the one before it ends; anything else there, such as trailing
            // bytes, ends the scan without harm to what was found.
            if (!ReadAt(m_fd, riffEnd, head, 12) || Le32(head) != AviTag("RIFF") || Le32(head + 8) != AviTag("AVIX"))
                break;
            const std::uint64_t at = riffEnd;
            riffEnd = listEnd(at, Le32(head + 4));
            cut = !walkTopLevel(at + 12, riffEnd);
        }
        m_layout.valid = m_layout.moviAt != 0 && !m_layout.streams.empty();
        // With no whole chunk, the end is just past the four bytes of the "movi" tag, where the
        // list's data start.
        if (m_layout.wholeEnd == 0) m_layout.wholeEnd = m_layout.moviAt + 4;
    }

private:
    // A list's end within the file; an unknown or too large size runs to the file's end.
    std::uint64_t listEnd(std::uint64_t at, std::uint32_t size) const {
        if (size == kUnknownSize) return m_layout.fileSize;
        // Added in 64 bits, so a size near 4 GB cannot wrap. A list at 100 with size 50 ends at
        // 158, its tag and size fields included.
        return std::min<std::uint64_t>(at + 8 + size, m_layout.fileSize);
    }

    // False when the walk met a chunk cut short or bytes that are no chunk: nothing after counts.
    bool walkTopLevel(std::uint64_t pos, std::uint64_t end) {
        unsigned char head[12];
        while (pos + 8 <= end) {
            if (!ReadAt(m_fd, pos, head, 8)) return false;
            const std::uint32_t tag = Le32(head), size = Le32(head + 4);
            // A list's type takes the first four bytes of its data, so its chunks start at pos +
            // 12, not pos + 8.
            if (tag == AviTag("LIST") && ReadAt(m_fd, pos + 8, head + 8, 4)) {
                const std::uint32_t type = Le32(head + 8);
                if (type == AviTag("hdrl") && m_layout.streams.empty()) walkHeaders(pos + 12, listEnd(pos, size));
                if (type == AviTag("movi")) {
                    if (m_layout.moviAt == 0) m_layout.moviAt = pos + 8;
                    else m_layout.oneMovi = false;
                    // Without stream headers no chunk can be given to a stream, so a "movi" list
                    // met before them ends the scan.
                    if (m_layout.streams.empty() || !walkMovi(pos + 12, listEnd(pos, size))) return false;
                }
            }
            // An unclosed list gives no way to find what follows it.
            if (size == kUnknownSize) return false;
            // Chunks are padded to an even length and the size leaves the pad out: size 5 moves on
            // by 8 + 5 + 1 = 14.
            pos += 8 + std::uint64_t(size) + (size & 1);
        }
        return true;
    }

    void walkHeaders(std::uint64_t pos, std::uint64_t end) {
        unsigned char head[12];
        while (pos + 8 <= end && ReadAt(m_fd, pos, head, 8)) {
            const std::uint32_t tag = Le32(head), size = Le32(head + 4);
            if (tag == AviTag("avih")) m_layout.avihAt = pos + 8;
            if (tag == AviTag("dmlh")) m_layout.dmlhAt = pos + 8;
            if (tag == AviTag("strh")) readStreamHeader(pos + 8, size);
            // A format chunk belongs to the stream header before it, hence back(). The compression
            // code is at +16 of the bitmap header, so 20 bytes must be there.
            if (tag == AviTag("strf") && !m_layout.streams.empty() && m_layout.streams.back().video && size >= 20 &&
                ReadAt(m_fd, pos + 8 + 16, head, 4))
                m_layout.streams.back().compression = Le32(head);
            if (tag == AviTag("LIST")) {
                // Only the list's tag, size and type are stepped over, which flattens the nesting
                // without recursion.
                pos += 12;  // strl and odml lists: their chunks are walked in line
                continue;
            }
            pos += 8 + std::uint64_t(size) + (size & 1);
        }
    }

    void readStreamHeader(std::uint64_t at, std::uint32_t size) {
        unsigned char strh[48];
        if (size < sizeof strh || !ReadAt(m_fd, at, strh, sizeof strh)) return;
        AviStreamHeader stream;
        stream.video = Le32(strh) == AviTag("vids");
        stream.strhAt = at;
        stream.sampleSize = Le32(strh + 44);
        m_layout.streams.push_back(stream);
    }

    bool walkMovi(std::uint64_t pos, std::uint64_t end) {
        unsigned char head[8];
        while (pos + 8 <= end) {
            if (!ReadAt(m_fd, pos, head, 8)) return false;
            const std::uint32_t tag = Le32(head), size = Le32(head + 4);
            const int stream = StreamOfTag(tag);
            const bool known = stream >= 0 && std::size_t(stream) < m_layout.streams.size();
            if (!known && !IsSkippableInMovi(tag)) return false;
            // Measured against the file, not the list: in a file of 1000 bytes, a chunk at 900
            // with size 100 would end at 1008 and is left out.
            if (pos + 8 + size > m_layout.fileSize) return false;  // the chunk the cut went through
            if (known) {
                AviChunk chunk{pos, tag, size, stream, false};
                chunk.key = isKey(chunk);
                m_layout.chunks.push_back(chunk);
                // Moves only for stream chunks, so padding or index pieces after the last one do
                // not count.
                m_layout.wholeEnd = chunk.end();
            }
            pos += 8 + std::uint64_t(size) + (size & 1);
        }
        return true;
    }

    bool isKey(const AviChunk& chunk) const {
        if (chunk.size == 0) return false;
        const AviStreamHeader& stream = m_layout.streams[std::size_t(chunk.stream)];
        AnnexBCodec codec;
        // Audio, and video in a codec not looked into here, counts as key in every chunk that
        // holds data.
        if (!stream.video || !CodecOf(stream.compression, codec)) return true;
        unsigned char data[kKeySniffBytes];
        const std::size_t bytes = std::min<std::size_t>(chunk.size, sizeof data);
        return ReadAt(m_fd, chunk.at + 8, data, bytes) && HoldsRandomAccessSlice(data, bytes, codec);
    }

    int m_fd;
    AviLayout& m_layout;
};

}  // namespace

std::uint32_t AviTag(const char* text) {
    // Through unsigned char, as a negative char would otherwise spread its sign over the higher
    // bytes. The first character lands lowest, as Le32 reads it: "00dc" gives 0x63643030.
    return std::uint32_t(static_cast<unsigned char>(text[0])) | std::uint32_t(static_cast<unsigned char>(text[1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(text[2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(text[3])) << 24;
}

bool AviFileIsWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool whole = false;
    if (fstat(fd, &info) == 0) {
        const std::uint64_t fileSize = std::uint64_t(info.st_size);
        std::uint64_t pos = 0;
        unsigned char head[8];
        while (pos + 8 <= fileSize && ReadAt(fd, pos, head, 8) && Le32(head) == AviTag("RIFF")) {
            const std::uint32_t size = Le32(head + 4);
            if (size == kUnknownSize) break;
            pos += 8 + std::uint64_t(size) + (size & 1);
            // Whole means the RIFF parts end exactly at the file's end: a single part with size
            // 992 fits a file of 1000 bytes and no other length.
            if (pos == fileSize) whole = true;
        }
    }
    ::close(fd);
    return whole;
}

AviLayout ScanAviFile(int fd) {
    AviLayout layout;
    struct stat info {};
    // On failure the layout goes back as made, with valid false. The descriptor stays open for the
    // caller.
    if (fstat(fd, &info) != 0) return layout;
    layout.fileSize = std::uint64_t(info.st_size);
    Scanner(fd, layout).run();
    return layout;
}

}  // namespace media
