#pragma once
// The one way a decoded picture becomes a file for the operator (live view, local and remote
// playback): the whole picture at its own size, JPEG unless the name ends in ".bmp", written
// whole to disk before anyone may name it.
#include <string>

struct AVFrame;

namespace media {

// Written when kPictureWritten; kNoPicture when there was nothing to encode; otherwise the
// system's error number that stopped the write (ENOSPC a full disk ...). path is a name the
// caller claimed or one no file has; on failure it is left as it was.
constexpr int kPictureWritten = 0;
constexpr int kNoPicture = -1;
int WritePictureFile(const AVFrame* frame, const std::string& path);

}  // namespace media
