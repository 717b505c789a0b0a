/*
 * Parses the device's record list: a line "records N", then N lines with name, type, start, end
 * and size. ParseRecordAnswer cuts off one line at a time with NextLine and has ParseFileLine
 * check it, collecting the files in a local result. A malformed line rejects the whole answer,
 * while a line whose name IsSafeRecordName refuses is only counted and left out.
 */
#include "sdk/qmagraccess/RecordAnswer.h"

#include <charconv>
#include <cstring>

namespace devrecords {

namespace {

constexpr std::string_view kHeaderWord = "records ";

// Whole decimal without sign or blanks, at most max.
bool ParseNumber(std::string_view text, unsigned long long max, unsigned long long& value) {
    // The largest 64-bit value has 20 digits, so a longer text is refused unread.
    if (text.empty() || text.size() > 20) return false;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars reports overflow as an error, and stop == end refuses trailing characters as in
    // "12x".
    return error == std::errc() && stop == end && value <= max;
}

// Splits at single blanks into exactly `count` non-empty fields.
bool SplitFields(std::string_view line, std::string_view* fields, std::size_t count) {
    std::size_t found = 0;
    while (found < count) {
        const std::size_t blank = line.find(' ');
        const std::string_view field = line.substr(0, blank);
        // Two blanks in a row, or a blank at the start, give an empty field and fail the line.
        if (field.empty()) return false;
        fields[found++] = field;
        if (blank == std::string_view::npos) break;
        line.remove_prefix(blank + 1);
        if (found == count) return false;  // more fields than asked for
    }
    return found == count;
}

enum class LineResult { Ok, Unsafe, Bad };

LineResult ParseFileLine(std::string_view line, RecordFileResult& result) {
    std::string_view fields[5];
    if (!SplitFields(line, fields, 5)) return LineResult::Bad;
    unsigned long long type = 0, start = 0, end = 0, size = 0;
    // The limits match the 16-bit and 32-bit casts below, so no value is cut short. A start equal
    // to the end is accepted.
    if (!ParseNumber(fields[1], 0xFFFF, type) || !ParseNumber(fields[2], 0xFFFFFFFFull, start) ||
        !ParseNumber(fields[3], 0xFFFFFFFFull, end) || !ParseNumber(fields[4], 0xFFFFFFFFull, size) || end < start)
        return LineResult::Bad;
    // Checked after the numbers, so a line with a bad number is Bad whatever its name, and rejects
    // the answer.
    if (!IsSafeRecordName(fields[0])) return LineResult::Unsafe;
    // Zeroing the record first leaves zeros in the name field after the copied bytes.
    result = RecordFileResult{};
    result.recordType = static_cast<std::uint16_t>(type);
    result.start = static_cast<std::uint32_t>(start);
    result.end = static_cast<std::uint32_t>(end);
    result.size = static_cast<std::uint32_t>(size);
    std::memcpy(result.name, fields[0].data(), fields[0].size());
    return LineResult::Ok;
}

// The next line without its "\n" (and a "\r" before it); false when the text has no line end.
bool NextLine(std::string_view& rest, std::string_view& line, bool& tooLong) {
    const std::size_t end = rest.find('\n');
    // The length includes the line end. An unfinished rest is measured as well, so the caller can
    // tell an overlong line from a text that was cut off.
    tooLong = (end == std::string_view::npos ? rest.size() : end + 1) > kMaxLineBytes;
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

bool IsSafeRecordName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Leaves printable ASCII from 0x21 to 0x7E, so blanks, control characters and the bytes of
        // UTF-8 letters are refused.
        if (byte <= 0x20 || byte >= 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

AnswerResult ParseRecordAnswer(std::string_view body, std::size_t capacity, RecordAnswer& answer) {
    // Cleared first, so after any failure the caller holds an empty answer and not an earlier one.
    answer = RecordAnswer{};
    if (body.size() > kMaxAnswerBytes) return AnswerResult::TooLarge;
    std::string_view rest = body, line;
    bool tooLong = false;
    if (!NextLine(rest, line, tooLong)) return tooLong ? AnswerResult::LineTooLong : AnswerResult::BadHeader;
    if (tooLong) return AnswerResult::LineTooLong;
    unsigned long long count = 0;
    if (line.substr(0, kHeaderWord.size()) != kHeaderWord ||
        !ParseNumber(line.substr(kHeaderWord.size()), kMaxCount, count))
        return AnswerResult::BadHeader;

    RecordAnswer parsed;  // handed out only when the whole answer holds
    std::size_t lines = 0;
    while (!rest.empty()) {
        // The last line needs its "\n" too; without it the answer counts as cut off, even if the
        // fields are complete.
        if (!NextLine(rest, line, tooLong)) return tooLong ? AnswerResult::LineTooLong : AnswerResult::CountMismatch;
        if (tooLong) return AnswerResult::LineTooLong;
        if (++lines > count) return AnswerResult::CountMismatch;
        RecordFileResult result;
        switch (ParseFileLine(line, result)) {
        case LineResult::Bad: return AnswerResult::BadLine;
        // The line still counts towards the announced number, but not towards listed.
        case LineResult::Unsafe: ++parsed.unsafeNames; continue;
        case LineResult::Ok: break;
        }
        ++parsed.listed;
        // Lines beyond the capacity are still checked and counted, only not stored.
        if (parsed.files.size() < capacity) parsed.files.push_back(result);
    }
    // Catches too few lines: "records 3" followed by two lines is refused.
    if (lines != count) return AnswerResult::CountMismatch;
    answer = std::move(parsed);
    return AnswerResult::Ok;
}

}  // namespace devrecords
