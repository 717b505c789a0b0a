#pragma once
// The records the record search and the device downloads exchange with the program: the query
// passed by value and the result array the library fills. Layouts are the callers' own, byte for
// byte, so they are pinned here.
#include <cstddef>
#include <cstdint>

struct RecordFileQuery {
    std::uint16_t reserved0;
    std::uint16_t recordType;  // 7 every kind, 2 alarm, 1 timed (a mask of the device's types)
    std::uint8_t reserved4[8];
    std::uint32_t start;  // device wall-clock seconds since 1970 as if they were UTC
    std::uint32_t end;
    std::uint8_t reserved20[8];
};
static_assert(sizeof(RecordFileQuery) == 28);
static_assert(offsetof(RecordFileQuery, recordType) == 2);
static_assert(offsetof(RecordFileQuery, start) == 12);
static_assert(offsetof(RecordFileQuery, end) == 16);

struct RecordFileResult {
    std::uint16_t reserved0;
    std::uint16_t recordType;
    std::uint8_t reserved4[4];
    std::uint32_t start;  // as the query's times
    std::uint32_t end;
    std::uint32_t size;   // bytes
    char name[128];       // zero-terminated
};
static_assert(sizeof(RecordFileResult) == 148);
static_assert(offsetof(RecordFileResult, recordType) == 2);
static_assert(offsetof(RecordFileResult, start) == 8);
static_assert(offsetof(RecordFileResult, size) == 16);
static_assert(offsetof(RecordFileResult, name) == 20);
