#pragma once
// The device's answer to a record search (docs/device-protocol.md, "Recordings"):
//   records <count>\n
//   <name> <type> <start> <end> <size>\n     (count lines)
// The answer comes from the network, so everything about it is bounded: its size, each line's
// length, the count it announces and every number. A line missing its end, a count that does
// not match or a line that does not parse makes the whole answer garbage: a device that cut or
// garbled its answer gives no list rather than a partial one that looks complete.
#include "sdk/qmagraccess/RecordFileTypes.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace devrecords {

constexpr std::size_t kMaxAnswerBytes = 1u << 20;
constexpr std::size_t kMaxLineBytes = 512;  // with its line end
constexpr std::size_t kMaxCount = 100000;
constexpr std::size_t kMaxNameBytes = sizeof(RecordFileResult::name) - 1;

enum class AnswerResult { Ok, TooLarge, LineTooLong, BadHeader, BadLine, CountMismatch };

struct RecordAnswer {
    std::vector<RecordFileResult> files;  // at most the capacity asked for, in the device's order
    std::size_t listed = 0;               // lines the device listed with a usable name
    std::size_t unsafeNames = 0;          // lines dropped for a name that could not name a file
};

// A name the library may put into a request path and the program into a file name: printable
// ASCII without blanks, "/", "\\" or "..", and it fits its field.
bool IsSafeRecordName(std::string_view name);

AnswerResult ParseRecordAnswer(std::string_view body, std::size_t capacity, RecordAnswer& answer);

}  // namespace devrecords
