/*
 * Picks a record's length from its clues: the AVI header's frame count over its rate first,
 * FFmpeg's figure second, each only if the file has bytes enough for that many frames.
 */
#include "RecordLength.h"

namespace qmav {

namespace {

constexpr long long kSmallestFrameBytes = 8;  // a chunk header with nothing in it

bool FileHolds(double frames, long long fileBytes) { return frames * kSmallestFrameBytes <= double(fileBytes); }

}  // namespace

std::optional<double> HeaderSeconds(const media::AviVideoHeader& header, long long fileBytes) {
    const double scale = header.scale != 0 ? double(header.scale) : double(media::kAviRateScale);
    const double fps = double(header.rate) / scale;
    if (fps < 1 || fps > 240 || header.length == 0) return std::nullopt;
    if (!FileHolds(double(header.length), fileBytes)) return std::nullopt;
    return double(header.length) / fps;
}

std::optional<double> ChooseLength(const LengthClues& clues) {
    if (clues.header)
        if (const auto seconds = HeaderSeconds(*clues.header, clues.fileBytes)) return seconds;
    // The interval turns seconds back into frames: 60 s at 0.04 is 1500 frames, so a file under
    // 12000 bytes is refused.
    if (clues.demuxerSeconds && *clues.demuxerSeconds >= 0 && clues.frameInterval > 0 &&
        FileHolds(*clues.demuxerSeconds / clues.frameInterval, clues.fileBytes))
        return clues.demuxerSeconds;
    return std::nullopt;
}

}  // namespace qmav
