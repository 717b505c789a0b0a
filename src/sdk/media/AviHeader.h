#pragma once
// The few header fields a record file's length is read from: the video stream
// header ("vids") holds the frame rate times 1,000,000 at +24 and the frame count
// at +32, found in the first 1024 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

constexpr std::uint32_t kAviRateScale = 1000000;

struct AviVideoHeader {
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t length = 0;
};

// Offset of the first "vids" that starts below byte 1020 of the buffer, -1 when none.
long FindVideoStreamHeader(const unsigned char* data, std::size_t size);
bool ReadAviVideoHeader(const unsigned char* data, std::size_t size, AviVideoHeader& out);
bool ReadAviVideoHeaderFromFile(const std::string& path, AviVideoHeader& out);
// Whole seconds as the record list reads them: rate / 1,000,000 frames a second (25 when
// that is 0), length divided by it.
int AviSeconds(const AviVideoHeader& header);

}  // namespace media
