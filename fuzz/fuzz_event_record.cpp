// libFuzzer target for the device event channel's reader and record parser: any byte stream
// a device may send, cut into reads at a point the input chooses. Every record that parses
// must hold values within their bounds and format back to a record that parses the same.
#include "sdk/qmagraccess/DeviceEventRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace devevents;

namespace {
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = data[0] % size;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    LineReader reader;
    std::vector<std::string> lines;
    reader.Feed(bytes, std::min(cut, length), lines);
    reader.Feed(bytes + std::min(cut, length), length - std::min(cut, length), lines);
    for (const std::string& line : lines) {
        Check(line.size() < kMaxRecordBytes, "line within the record limit");
        EventRecord record;
        if (ParseEventRecord(line, record) != ParseResult::Ok) continue;
        if (record.type == EventRecord::Type::Hello) {
            Check(!record.name.empty() && record.name.size() <= kMaxNameBytes, "hello name bounded");
            Check(record.channels >= 1 && record.channels <= kMaxChannel, "hello channels bounded");
        }
        if (record.type != EventRecord::Type::Alarm) continue;
        Check(record.channel >= 1 && record.channel <= kMaxChannel, "alarm channel bounded");
        EventRecord again;
        Check(ParseEventRecord(FormatAlarmRecord(record.channel, record.kind, record.on), again) == ParseResult::Ok &&
                  again.channel == record.channel && again.kind == record.kind && again.on == record.on,
              "formatted alarm parses back");
    }
    return 0;
}
