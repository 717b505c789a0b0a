#pragma once
// The layout of a record file as its bytes stand: the stream headers, and every whole
// stream chunk ("00dc", "01wb" ...) of its "movi" lists in file order. A file that was
// not closed (a crash, a pulled cable, a full disk) has no index, sizes that claim 4 GB
// and may end inside a chunk; the scan stops before the first chunk that is not whole,
// so what it lists is exactly what a repaired file can hold.
#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct AviStreamHeader {
    bool video = false;
    std::uint64_t strhAt = 0;     // start of the "strh" chunk's data (its fccType)
    std::uint32_t sampleSize = 0;
    std::uint32_t compression = 0;  // video: the bitmap header's compression code
};

struct AviChunk {
    std::uint64_t at = 0;  // of the chunk's tag
    std::uint32_t tag = 0;
    std::uint32_t size = 0;  // of its data, without the pad byte
    int stream = 0;
    bool key = false;
    std::uint64_t end() const { return at + 8 + size + (size & 1); }
};

struct AviLayout {
    bool valid = false;        // a RIFF AVI file with stream headers and a "movi" list
    std::uint64_t fileSize = 0;
    std::uint64_t moviAt = 0;  // of the first "movi" list's own tag (index offsets count from it)
    std::uint64_t avihAt = 0;  // data of "avih", 0 when none
    std::uint64_t dmlhAt = 0;  // data of "dmlh", 0 when none
    std::vector<AviStreamHeader> streams;
    std::vector<AviChunk> chunks;
    bool oneMovi = true;       // all chunks lie in the first "movi" list
    std::uint64_t wholeEnd = 0;  // end of the last whole chunk (the "movi" data start when none)
};

// Reads only the RIFF list sizes: whether the file was finished.
bool AviFileIsWhole(const std::string& path);
// The full scan. Chunk data is read only where a video chunk's first bytes tell a keyframe.
AviLayout ScanAviFile(int fd);

// The four characters of a tag as the file holds them.
std::uint32_t AviTag(const char* fourCharacters);

}  // namespace media
