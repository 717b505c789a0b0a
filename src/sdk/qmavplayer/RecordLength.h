#pragma once
// How long a record file is, from the clues a file gives. The recorder keeps the frame
// count of its AVI header at what reached the disk, about once a second, while FFmpeg's
// figure for a file without its index (one still being recorded, or cut by a crash) is
// a guess from the first seconds it read. A count the file is too small to hold is no
// count at all: every frame takes at least its chunk's eight-byte header.
#include "sdk/media/AviHeader.h"

#include <optional>

namespace qmav {

struct LengthClues {
    std::optional<media::AviVideoHeader> header;  // AVI files read from disk
    std::optional<double> demuxerSeconds;         // FFmpeg's, unless guessed from the bit rate
    long long fileBytes = 0;
    double frameInterval = 0.04;
};

// Seconds the header's frame count stands for; none when its rate is no camera's
// (1 to 240 frames a second), it counts no frame, or the file cannot hold the count.
std::optional<double> HeaderSeconds(const media::AviVideoHeader& header, long long fileBytes);

// The header's length when it has a sound one, else FFmpeg's when the file can hold
// it; none when neither: the caller then counts the pictures.
std::optional<double> ChooseLength(const LengthClues& clues);

}  // namespace qmav
