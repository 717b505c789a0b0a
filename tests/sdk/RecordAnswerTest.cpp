// The device's record-search answer: what lists, what is dropped, and what makes it garbage.
#include "sdk/qmagraccess/RecordAnswer.h"

#include <gtest/gtest.h>

#include <string>

using namespace devrecords;

namespace {

// The count in `files` is of records kept, not announced: a record with a refused name is dropped
// while the answer still parses as Ok.
struct AnswerCase {
    const char* what;
    std::string body;
    AnswerResult result;
    std::size_t files;
};

TEST(RecordAnswer, ListsWellFormedAnswersAndRefusesCutOrGarbledOnes) {
    const std::string one = "ch1_0000.avi 1 1709596800 1709596860 123456\n";
    // One byte over the longest accepted name, so only its length can get it dropped.
    const std::string longName(kMaxNameBytes + 1, 'a');
    // Numeric cases use the first value outside the field: 4294967296 is 2^32 and 65536 is 2^16.
    // The last case announces four records and three have names that are refused, which leaves one
    // file and still no count mismatch, since dropped lines count towards the announced number.
    const AnswerCase cases[] = {
        {"empty list", "records 0\n", AnswerResult::Ok, 0},
        {"one file", "records 1\n" + one, AnswerResult::Ok, 1},
        {"CRLF lines", "records 1\r\nch1_0000.avi 1 1 2 3\r\n", AnswerResult::Ok, 1},
        {"no answer at all", "", AnswerResult::BadHeader, 0},
        {"html instead", "<html>hello</html>\n", AnswerResult::BadHeader, 0},
        {"count above the limit", "records 100001\n", AnswerResult::BadHeader, 0},
        {"negative count", "records -1\n", AnswerResult::BadHeader, 0},
        {"fewer lines than announced", "records 2\n" + one, AnswerResult::CountMismatch, 0},
        {"more lines than announced", "records 1\n" + one + one, AnswerResult::CountMismatch, 0},
        {"last line cut", "records 1\nch1_0000.avi 1 1709596800 1709596860 12", AnswerResult::CountMismatch, 0},
        {"four fields", "records 1\nch1_0000.avi 1 1 2\n", AnswerResult::BadLine, 0},
        {"six fields", "records 1\nch1_0000.avi 1 1 2 3 4\n", AnswerResult::BadLine, 0},
        {"double blank", "records 1\nch1_0000.avi  1 1 2 3\n", AnswerResult::BadLine, 0},
        {"end before start", "records 1\nch1_0000.avi 1 5 4 3\n", AnswerResult::BadLine, 0},
        {"size above 32 bits", "records 1\nch1_0000.avi 1 1 2 4294967296\n", AnswerResult::BadLine, 0},
        {"type above 16 bits", "records 1\nch1_0000.avi 65536 1 2 3\n", AnswerResult::BadLine, 0},
        {"signed number", "records 1\nch1_0000.avi 1 +1 2 3\n", AnswerResult::BadLine, 0},
        {"over-long line", "records 1\n" + std::string(kMaxLineBytes, 'x') + "\n", AnswerResult::LineTooLong, 0},
        {"over-long last line", "records 1\n" + std::string(kMaxLineBytes + 1, 'x'), AnswerResult::LineTooLong, 0},
        {"answer above 1 MiB", std::string(kMaxAnswerBytes + 1, '\n'), AnswerResult::TooLarge, 0},
        {"slash, dots, long name dropped",
         "records 4\n../etc 1 1 2 3\na/b 1 1 2 3\n" + longName + " 1 1 2 3\n" + one, AnswerResult::Ok, 1},
    };
    for (const AnswerCase& c : cases) {
        RecordAnswer answer;
        // A value no case produces, so a parser that returns an error without resetting the count
        // is caught below.
        answer.listed = 99;
        // The capacity of 200 is far above what these bodies list, so it never affects the number
        // of files.
        EXPECT_EQ(ParseRecordAnswer(c.body, 200, answer), c.result) << c.what;
        EXPECT_EQ(answer.files.size(), c.files) << c.what;
        if (c.result != AnswerResult::Ok) EXPECT_EQ(answer.listed, 0u) << c.what << ": nothing half-listed";
    }
}

// The answer holds 250 records against a capacity of 200. Reading goes on to the end, so `listed`
// reports 250 while `files` stops at 200.
TEST(RecordAnswer, FillsTheResultRecordAndKeepsOnlyTheCapacity) {
    std::string body = "records 250\n";
    for (int i = 0; i < 250; ++i)
        body += "ch2_" + std::to_string(i) + ".avi 2 " + std::to_string(1000 + i) + " " + std::to_string(2000 + i) + " " +
                std::to_string(i * 7) + "\n";
    RecordAnswer answer;
    ASSERT_EQ(ParseRecordAnswer(body, 200, answer), AnswerResult::Ok);
    EXPECT_EQ(answer.listed, 250u);
    ASSERT_EQ(answer.files.size(), 200u);
    // Records keep their order, so the last one kept has index 199: start 1000 + 199 = 1199, end
    // 2199 and size 199 * 7 = 1393.
    const RecordFileResult& last = answer.files.back();
    EXPECT_STREQ(last.name, "ch2_199.avi");
    EXPECT_EQ(last.recordType, 2);
    EXPECT_EQ(last.start, 1199u);
    EXPECT_EQ(last.end, 2199u);
    EXPECT_EQ(last.size, 199u * 7);
}

// Separators of either kind, two dots in a row anywhere, control bytes and bytes above ASCII each
// make a name unsafe, as does an empty name. "a..b" is refused although it would not leave its
// directory.
TEST(RecordAnswer, SafeNamesAreThoseThatCanNameOneFile) {
    const std::pair<const char*, bool> names[] = {
        {"ch1_20240305_000000.avi", true}, {"a", true}, {"", false}, {"..", false}, {"a..b", false},
        {"x/y", false}, {"x\\y", false}, {"tab\there", false}, {"caf\xc3\xa9", false}, {"\x7f", false},
    };
    for (const auto& [name, safe] : names) EXPECT_EQ(IsSafeRecordName(name), safe) << name;
    // The length limit is inclusive: kMaxNameBytes passes and one more fails.
    EXPECT_TRUE(IsSafeRecordName(std::string(kMaxNameBytes, 'n')));
    EXPECT_FALSE(IsSafeRecordName(std::string(kMaxNameBytes + 1, 'n')));
}

}  // namespace
