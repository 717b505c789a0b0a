/*
 * Builds the text in the caller's buffer from constant tables and a local tm, so threads can
 * format dates at once.
 */
#include "shell/http/HttpServerDate.h"

#include <cstdio>

namespace {
// Fixed English names: the locale must never change what a peer parses.
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

char* FormatHttpDate(char* buffer, std::size_t size, std::time_t time) {
    // No room even for the terminating zero.
    if (size == 0) return buffer;
    std::tm utc{};
    if (!gmtime_r(&time, &utc)) {
        buffer[0] = '\0';
        return buffer;
    }
    // tm_mon counts from 0 and tm_year from 1900: 10 and 94 give "Nov 1994".
    std::snprintf(buffer, size, "%s, %02d %s %04d %02d:%02d:%02d GMT", kWeekdays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}
