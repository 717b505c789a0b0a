#pragma once
// libavformat names URLs in its messages, and ours carry the device's password.
// Its messages go to our debug trace instead of the terminal, credentials blanked.
#include <string>

namespace media {

// "rtsp://user:secret@host/..." -> "rtsp://***@host/...", for every URL in the text.
std::string RedactCredentials(const std::string& text);
// Once per process; later calls do nothing.
void InstallFfmpegLogFilter();

}  // namespace media
