#pragma once
// Debug trace lines with source file and line. Quiet unless VANTREL_TRACE is set,
// so tests and normal runs stay clean. Never pass a password to a trace.
#include <cstdio>

void TraceLine(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
bool TraceEnabled();

#define VTRACE(...) \
    do { if (TraceEnabled()) TraceLine(__FILE__, __LINE__, __VA_ARGS__); } while (0)
