#include "FfmpegLog.h"

#include "platform/Trace.h"

extern "C" {
#include <libavutil/log.h>
}
#include <cstdio>
#include <mutex>

namespace media {

std::string RedactCredentials(const std::string& text) {
    std::string out = text;
    std::size_t from = 0;
    while ((from = out.find("://", from)) != std::string::npos) {
        const std::size_t start = from + 3;
        const std::size_t end = out.find_first_of("/ \t\r\n'\"", start);
        const std::size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at >= start && (end == std::string::npos || at < end)) {
            out.replace(start, at - start, "***");
            from = start + 4;
        } else {
            from = start;
        }
    }
    return out;
}

static void FilteredLog(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING || !TraceEnabled()) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
    VTRACE("ffmpeg: %s", RedactCredentials(line).c_str());
}

void InstallFfmpegLogFilter() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&FilteredLog); });
}

}  // namespace media
