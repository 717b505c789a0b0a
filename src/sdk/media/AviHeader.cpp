/*
 * Reads a record's rate and frame count at fixed offsets from the "vids" tag, which it finds by a
 * plain byte search instead of walking the chunks, and turns them into whole seconds.
 */
#include "AviHeader.h"

#include <cstdio>
#include <cstring>

namespace media {

static std::uint32_t ReadLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

long FindVideoStreamHeader(const unsigned char* data, std::size_t size) {
    // A tag starting at 1019, the last place tried, still ends within 1024 bytes.
    const std::size_t limit = size < 1020 ? size : 1020;
    for (std::size_t i = 0; i + 4 <= size && i < limit; ++i)
        if (std::memcmp(data + i, "vids", 4) == 0) return long(i);
    return -1;
}

bool ReadAviVideoHeader(const unsigned char* data, std::size_t size, AviVideoHeader& out) {
    const long at = FindVideoStreamHeader(data, size);
    // The last field read, at +32, takes four bytes, hence 36.
    if (at < 0 || std::size_t(at) + 36 > size) return false;
    out.scale = ReadLe32(data + at + 20);
    out.rate = ReadLe32(data + at + 24);
    out.length = ReadLe32(data + at + 32);
    return true;
}

bool ReadAviVideoHeaderFromFile(const std::string& path, AviVideoHeader& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[1024];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return ReadAviVideoHeader(head, got, out);
}

int AviSeconds(const AviVideoHeader& header) {
    std::uint32_t fps = header.rate / kAviRateScale;
    // A rate below 1,000,000 divides to 0. Normally 25,000,000 gives 25, and 1510 frames make 60
    // seconds, the rest dropped.
    if (fps == 0) fps = 25;
    return int(header.length / fps);
}

}  // namespace media
