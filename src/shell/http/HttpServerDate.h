#pragma once
// The Date line value of an HTTP answer: "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 1123, always
// in English, always UTC).
#include <cstddef>
#include <ctime>

// Writes the date text of the time into the buffer, at most size bytes with the
// terminating zero, and returns the buffer.
char* FormatHttpDate(char* buffer, std::size_t size, std::time_t time);
