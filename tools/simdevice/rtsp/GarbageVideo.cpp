#include "GarbageVideo.h"

#include <algorithm>

namespace {

enum NalType : std::uint8_t { kSlice = 1, kIdrSlice = 5, kSps = 7, kPps = 8 };

// splitmix64: cheap, and the same everywhere for the same start.
class Random {
public:
    explicit Random(std::uint64_t start) : m_state(start) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // From low to high, both included.
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1)); }
    // Eight bytes from one draw: pictures are many kilobytes.
    std::uint8_t byte() {
        if (m_bytesLeft == 0) {
            m_bytes = next();
            m_bytesLeft = 8;
        }
        --m_bytesLeft;
        return static_cast<std::uint8_t>(m_bytes >> (8 * m_bytesLeft));
    }

private:
    std::uint64_t m_state;
    std::uint64_t m_bytes = 0;
    int m_bytesLeft = 0;
};

// About `typical` bytes: half to one and a half times it, at least one.
int AboutBytes(Random& random, int typical) { return std::max(1, random.between(typical / 2, typical + typical / 2)); }

// One unit: start code, header, `bytes` random bytes escaped so that no start code forms inside
// and the unit does not end on a zero (which would run into the next start code).
void AppendUnit(std::vector<std::uint8_t>& out, Random& random, std::uint8_t type, int referenceIdc, int bytes) {
    out.insert(out.end(), {0, 0, 0, 1, static_cast<std::uint8_t>((referenceIdc << 5) | type)});
    int zeros = 0;
    for (int i = 0; i < bytes; ++i) {
        std::uint8_t byte = random.byte();
        if (i == bytes - 1 && byte == 0) byte = 0x80;
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

// A unit of another type than a picture's slices and parameter sets (not those the RTP payload
// format keeps for its own packets either), with a few bytes: SEI, a delimiter, an end of stream,
// filler, extensions and reserved types.
void AppendStrayUnit(std::vector<std::uint8_t>& out, Random& random) {
    const int type = random.between(8, 23);
    AppendUnit(out, random, static_cast<std::uint8_t>(type == 8 ? 6 : type), random.between(0, 3), random.between(2, 64));
}

std::uint64_t Mix(std::uint64_t n) { return Random(n).next(); }

}  // namespace

std::vector<std::uint8_t> GarbageAccessUnit(std::uint64_t seed, std::uint64_t streamKey, std::uint64_t index,
                                            const GarbageVideoShape& shape) {
    Random random(Mix(seed) ^ Mix(streamKey * 2 + 1) ^ Mix(~index));
    std::vector<std::uint8_t> unit;
    // One picture in eight carries a stray unit, before or after its slices.
    const int stray = random.between(0, 15);
    if (stray == 0) AppendStrayUnit(unit, random);
    if (index % static_cast<std::uint64_t>(std::max(1, shape.gopFrames)) == 0) {
        AppendUnit(unit, random, kSps, 3, random.between(6, 24));
        AppendUnit(unit, random, kPps, 3, random.between(2, 8));
        AppendUnit(unit, random, kIdrSlice, 3, AboutBytes(random, shape.keyBytes));
    } else {
        const int slices = random.between(1, 3);
        const int total = AboutBytes(random, shape.frameBytes);
        for (int i = 0; i < slices; ++i)
            AppendUnit(unit, random, kSlice, random.between(0, 2), std::max(1, total / slices));
    }
    if (stray == 1) AppendStrayUnit(unit, random);
    return unit;
}

std::uint64_t GarbageStreamKey(int channel, int stream) {
    return static_cast<std::uint64_t>(channel) * 2 + static_cast<std::uint64_t>(stream);
}

GarbageVideoShape GarbageStreamShape(int stream, int fps) {
    const bool main = stream == 0;
    GarbageVideoShape shape;
    shape.gopFrames = fps;
    shape.keyBytes = main ? 12000 : 3000;
    shape.frameBytes = main ? 1500 : 400;
    return shape;
}
