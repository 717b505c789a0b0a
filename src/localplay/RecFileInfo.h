#pragma once
// One local recording as the record time bar keeps it, and the order of a row's files.
#include <cstdint>

struct _recfile_time_t {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

struct _recfile_detail_t {
    std::uint32_t size = 0;
    _recfile_time_t start;
    _recfile_time_t end;
    std::uint32_t reserved = 0;
    // 1 normal, 2 alarm, 3 a file the operator opened by hand.
    std::int32_t recordType = 0;
    std::int32_t sizeMB = 0;
    char device[20] = {};
    std::int32_t channel = 0;
    char path[260] = {};
};

struct _recfile_info_t {
    std::uint32_t colour = 0;  // COLORREF of the file's span
    std::uint32_t reserved1 = 0;
    _recfile_detail_t detail;
    std::uint32_t reserved2 = 0;
};

// A before B when its start date, then its start time of day, is earlier; end times do not count.
bool RecFileBefore(const _recfile_info_t& a, const _recfile_info_t& b);

// Copies text into a fixed field, cut on a character boundary so the terminator always fits.
void CopyRecField(char* field, int fieldSize, const char* text);
