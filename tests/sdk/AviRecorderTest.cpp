// The recorder's start, its end on a write error and the wait of a new connection, with
// made-up packets; the files are read back with FFmpeg.
#include "common/MediaFileFacts.h"
#include "common/TempDir.h"
#include "sdk/AviTestInput.h"
#include "sdk/media/AviHeader.h"
#include "sdk/media/AviRecorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <QtCore/QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using namespace media;

namespace {

constexpr int kBegin = 1, kFinish = 2, kError = 3;

// Files this process writes stop growing at the limit, as on a full disk; restored on leaving.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

class AviRecorderTest : public AviTestInput {
protected:
    AviRecorderTest() : AviTestInput(3000) {}
    void Feed(int frames) {
        for (int i = 0; i < frames; ++i, ++sent) recorder.addVideo(packet, sent * 0.04, streams);
    }
    int Count(int message) const {
        int n = 0;
        for (const auto& [code, text] : reports) n += code == message;
        return n;
    }

    TempDir dir;
    int sent = 0;
    std::vector<std::pair<int, std::string>> reports;
    AviRecorder recorder{kBegin, kFinish, kError,
                         [this](int message, const std::string& text) { reports.emplace_back(message, text); }};
};

TEST_F(AviRecorderTest, StartSaysWhetherTheFileCanBeWritten) {
    EXPECT_FALSE(recorder.start("/proc/no/such/place.avi", 60));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.start("", 60));

    const QString path = dir.file("deep/day/a.avi");
    ASSERT_TRUE(recorder.start(path.toStdString(), 60));
    EXPECT_TRUE(QFileInfo::exists(path));  // there before the first picture
    recorder.stop();
    EXPECT_FALSE(QFileInfo::exists(path));  // no picture came: no empty file left behind
    EXPECT_TRUE(reports.empty());
}

// The disk fills while the file grows: the recording ends with the write-error report, takes no
// more pictures, and the file's header counts the frames it holds whole, so FFmpeg reads them all.
TEST_F(AviRecorderTest, AWriteErrorEndsTheRecordingAndTheFileReadsToItsLastWholeFrame) {
    const QString path = dir.file("full.avi");
    {
        FileSizeLimit limit(200 * 1024);
        ASSERT_TRUE(recorder.start(path.toStdString(), 600));
        for (int i = 0; i < 200 && Count(kError) == 0; ++i) Feed(1);
    }
    ASSERT_EQ(Count(kBegin), 1);
    ASSERT_EQ(Count(kError), 1);
    EXPECT_EQ(reports.back().second, path.toStdString());
    EXPECT_FALSE(recorder.isRecording());
    Feed(30);
    EXPECT_EQ(reports.size(), 2u);

    AviVideoHeader header;
    ASSERT_TRUE(ReadAviVideoHeaderFromFile(path.toStdString(), header));
    EXPECT_GE(header.length, 25u);
    EXPECT_LE(qint64(header.length) * 3000, QFileInfo(path).size());
    const MediaFileFacts facts = ReadMediaFile(path);
    ASSERT_TRUE(facts.opened);
    EXPECT_GE(facts.videoPackets, int(header.length));
}

// A new connection settles before its recording takes pictures; the caller does not wait for it.
TEST_F(AviRecorderTest, ASettlingRecordingBeginsAfterItsWaitWithoutHoldingTheCaller) {
    const QString path = dir.file("settle.avi");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(recorder.start(path.toStdString(), 600, 400));
    Feed(2);
    if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(350)) {
        EXPECT_EQ(Count(kBegin), 0);
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }
    std::this_thread::sleep_until(started + std::chrono::milliseconds(450));
    Feed(2);
    EXPECT_EQ(Count(kBegin), 1);
    recorder.stop();
    EXPECT_GE(VideoPacketsIn(path), 2);
}

}  // namespace
