// libFuzzer target for the device's record-search answer: any bytes a device may send. An answer
// that parses must hold only results within their bounds, with names that can name one file.
#include "sdk/qmagraccess/RecordAnswer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace devrecords;

namespace {
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t capacity = data[0];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    RecordAnswer answer;
    const AnswerResult result = ParseRecordAnswer(body, capacity, answer);
    if (result != AnswerResult::Ok) {
        Check(answer.files.empty() && answer.listed == 0 && answer.unsafeNames == 0, "a refused answer lists nothing");
        return 0;
    }
    Check(answer.files.size() <= capacity, "capacity kept");
    Check(answer.files.size() <= answer.listed, "kept within listed");
    Check(answer.listed + answer.unsafeNames <= kMaxCount, "count bounded");
    for (const RecordFileResult& file : answer.files) {
        const std::size_t length = strnlen(file.name, sizeof file.name);
        Check(length < sizeof file.name, "name terminated");
        Check(IsSafeRecordName(std::string_view(file.name, length)), "name safe");
        Check(file.start <= file.end, "start before end");
    }
    return 0;
}
