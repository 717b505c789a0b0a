/*
 * Prints trace lines to stderr, one whole line at a time even when several threads trace.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

bool TraceEnabled() {
    static const bool enabled = std::getenv("VANTREL_TRACE") != nullptr;
    return enabled;
}

void TraceLine(const char* file, int line, const char* fmt, ...) {
    static std::mutex mutex;
    const char* base = std::strrchr(file, '/');
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s(%d): ", base ? base + 1 : file, line);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    // The first test keeps an empty fmt from being read before its start.
    if (fmt[0] && fmt[std::strlen(fmt) - 1] != '\n') std::fputc('\n', stderr);
}
