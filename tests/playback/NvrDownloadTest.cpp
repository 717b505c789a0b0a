// NVR downloads against the simulated NVR in both forms: the AVI file FFmpeg reads back holds every
// picture sent, and a cut, refused or stopped transfer leaves no file.
#include "playback/AviFileWriter.h"
#include "playback/NvrDownload.h"
#include "playback/NvrPlaybackRoads.h"
#include "platform/FreeFileName.h"
#include "PlaybackTestSupport.h"
#include "SimulatedNvr.h"
#include "common/MediaFileFacts.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

struct Outcome {
    NvrDownload::Result result;
    std::vector<int> progress;
};

Outcome Download(NvrDownload& download, int stopAtPercent = 101) {
    std::atomic<bool> run{true};
    Outcome out;
    out.result = download.Run(run, [&](int percent) {
        out.progress.push_back(percent);
        if (percent >= stopAtPercent) run = false;
    });
    return out;
}

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files); }

constexpr int kPicturesPerFile = 1500;  // one minute at 25 a second

}  // namespace

TEST(NvrDownload, EveryPictureSentReadsBackFromTheAvi) {
    struct Case {
        const char* form;
        const char* entry;
        const char* task;
    } cases[] = {
        {"pc", "ch02_10_00_00.h264", "ch02_10_00_00.avi"},
        {"linux", "2_0_0_10.h264", "2_0_0_10.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        SimulatedNvr nvr(c.form, RawPictures());
        TempDir dir;
        const QString folder = dir.path() + "/Downloads/nvr1/CH2/2015-5-18";
        NvrDownload download("127.0.0.1", nvr.port(), c.entry, folder + "/" + c.task);
        const Outcome run = Download(download);
        ASSERT_EQ(run.result, NvrDownload::Complete);
        EXPECT_GT(download.Total(), 0u);
        EXPECT_EQ(run.progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
        EXPECT_EQ(FilesIn(folder), QStringList{c.task});
        EXPECT_EQ(download.WrittenPath(), download.TargetPath());
        const MediaFileFacts facts = ReadMediaFile(download.TargetPath());
        ASSERT_TRUE(facts.opened);
        EXPECT_EQ(facts.videoPackets, kPicturesPerFile);
        EXPECT_EQ(facts.width, 320);
        EXPECT_NEAR(facts.seconds, 60.0, 0.1);

        // A file that took the target's name while a transfer ran stays: the transfer lands
        // beside it under the next free name.
        const QByteArray before = ReadAll(download.TargetPath());
        NvrDownload again("127.0.0.1", nvr.port(), c.entry, download.TargetPath());
        EXPECT_EQ(Download(again).result, NvrDownload::Complete);
        EXPECT_EQ(again.WrittenPath(), NumberedFileName(download.TargetPath(), 2));
        EXPECT_EQ(ReadAll(download.TargetPath()), before);
        EXPECT_EQ(FilesIn(folder).size(), 2);
    }
}

// A transfer short of its length is never a finished file: what arrived is kept under a name
// that says so, and a transfer that brought no picture or was stopped leaves nothing.
TEST(NvrDownload, BrokenTransfersAreNeverFinishedFiles) {
    const QStringList kept{"ch01_11_00_00.incomplete.avi"};
    struct Case {
        const char* mode;
        int stopAtPercent;
        NvrDownload::Result result;
        QStringList files;
    } cases[] = {
        {"close97", 101, NvrDownload::Incomplete, kept},
        {"close98", 101, NvrDownload::Incomplete, kept},  // 2 % short is still short
        {"frame512k", 101, NvrDownload::Incomplete, kept},
        {"cutheader", 101, NvrDownload::Failed, {}},
        {"open64", 101, NvrDownload::Failed, {}},
        {"none", 10, NvrDownload::Stopped, {}},
    };
    SimulatedNvr nvr("pc", RawPictures());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        nvr.setMode(c.mode);
        TempDir dir;
        NvrDownload download("127.0.0.1", nvr.port(), "ch01_11_00_00.h264", dir.file("ch01_11_00_00.avi"));
        EXPECT_EQ(Download(download, c.stopAtPercent).result, c.result);
        EXPECT_EQ(FilesIn(dir.path()), c.files);
        if (c.files.isEmpty()) continue;
        EXPECT_GT(ReadMediaFile(download.IncompletePath()).videoPackets, 0);
        // The operator is told where the part that arrived is.
        const int language = UseEnglishPlaybackTexts();
        const QStringList told = NvrPlaybackRoads::FailureTexts(c.result, download.IncompletePath());
        quaylet::g_nLanguageID = language;
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(download.IncompletePath()))) << told[0].toStdString();
        // A later whole transfer of the file takes the place of what was kept of it.
        nvr.setMode("none");
        EXPECT_EQ(Download(download).result, NvrDownload::Complete);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{"ch01_11_00_00.avi"});
    }
    TempDir dir;
    const unsigned short gone = nvr.port();
    nvr.process.stop();
    NvrDownload unreachable("127.0.0.1", gone, "ch01_11_00_00.h264", dir.file("ch01_11_00_00.avi"));
    EXPECT_EQ(Download(unreachable).result, NvrDownload::ConnectFailed);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{});
}

// A disk that fills during a download: what arrived is kept under a name that says so, and the
// operator is told the disk is full, not that the recorder cut the transfer.
TEST(NvrDownload, ADiskThatFillsIsToldAsTheCause) {
    SimulatedNvr nvr("pc", RawPictures());
    TempDir dir;
    SmallDisk disk(dir.path(), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    NvrDownload download("127.0.0.1", nvr.port(), "ch01_11_00_00.h264", dir.file("ch01_11_00_00.avi"));
    const NvrDownload::Result result = Download(download).result;
    EXPECT_EQ(result, NvrDownload::Incomplete);
    EXPECT_EQ(download.WriteError(), ENOSPC);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{"ch01_11_00_00.incomplete.avi"});
    EXPECT_GT(ReadMediaFile(download.IncompletePath()).videoPackets, 0);
    const int language = UseEnglishPlaybackTexts();
    const QStringList told = NvrPlaybackRoads::FailureTexts(result, download.IncompletePath(), download.WriteError());
    quaylet::g_nLanguageID = language;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(download.IncompletePath()))) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(QStringLiteral("The disk holding %1 is full.").arg(QDir::toNativeSeparators(QDir::cleanPath(dir.path())))))
        << told[0].toStdString();
}

// Every failure is told from the text table, in the operator's language.
TEST(NvrDownload, FailuresAreToldInTheOperatorsLanguage) {
    const int language = UseEnglishPlaybackTexts();
    for (const int result : {NvrDownload::ConnectFailed, NvrDownload::AviFailed, NvrDownload::Failed, NvrDownload::Incomplete}) {
        SCOPED_TRACE(result);
        const QStringList told = NvrPlaybackRoads::FailureTexts(result, QStringLiteral("/x/ch01.incomplete.avi"));
        ASSERT_FALSE(told.isEmpty());
        for (const QString& text : told) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << text.toStdString();
        }
    }
    quaylet::g_nLanguageID = language;
}

TEST(NvrDownload, TheNameAskedOfTheNvrIsTheStemOfItsFile) {
    const struct {
        const char* entry;
        const char* remote;
    } cases[] = {
        {"D:\\record\\ch01_10_00_00.h264", "ch01_10_00_00.h264"},
        {"..\\..\\etc/passwd.x.y", "etc/passwd.h264"},
        {"a:b.h264", "a:b.h264"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NvrDownload("127.0.0.1", 1, c.entry, "/tmp/x/a.avi").RemoteName(), c.remote) << c.entry;
}

TEST(AviFileWriter, PictureStarts) {
    struct Case {
        std::vector<std::uint8_t> unit;
        bool slicesGathered;
        bool starts;
    } cases[] = {
        {{0x67, 0x42}, false, false},           // parameter set before any slice: same picture
        {{0x67, 0x42}, true, true},             // after a slice: the next picture's header
        {{0x68, 0xce}, true, true},
        {{0x06, 0x05}, true, true},             // SEI
        {{0x65, 0x88}, false, false},           // the key picture's first slice after its parameter sets
        {{0x41, 0x9a}, true, true},             // a slice at macroblock 0
        {{0x41, 0x1a}, true, false},            // a later slice of the same picture
        {{0, 0, 0, 1, 0x41, 0x9a}, true, true}, // a start code already there
        {{0, 0, 1, 0x41, 0x1a}, true, false},
        {{}, true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitStartsPicture(c.unit, c.slicesGathered), c.starts);
}

// A camera that repeats its parameter sets before every slice of a key picture: the sets between
// slices stay in that picture, so the file holds one sample per picture, not one per slice.
TEST(AviFileWriter, ParameterSetsBetweenSlicesStayInTheirPicture) {
    TempDir dir;
    AviFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.path() + "/x.avi"));
    ASSERT_EQ(writer.CreateVideoStream(320, 240, 3), 0);
    const std::vector<std::uint8_t> sps{0x67, 0x42, 0xc0, 0x1e}, pps{0x68, 0xce, 0x3c, 0x80};
    const std::vector<std::uint8_t> keyFirst{0x65, 0x88, 0x84}, keyLater{0x65, 0x01, 0x84}, inter{0x41, 0x9a, 0x02};
    const std::vector<std::vector<std::uint8_t>> units{
        sps, pps, keyFirst, sps, pps, keyLater, sps, pps, keyLater,  // key picture in three slices
        inter,                                                       // a P picture
        sps, pps, keyFirst, sps, pps, keyLater,                     // the next key picture
        inter};
    for (const auto& unit : units) ASSERT_EQ(writer.WriteFrame(std::uint32_t(unit.size()), unit.data(), false), 0);
    writer.CloseStreams();
    EXPECT_EQ(writer.FramesWritten(), 4);
}

TEST(AviFileWriter, CodecCodes) {
    TempDir dir;
    for (int code : {1, 4, 7}) {
        AviFileWriter writer;
        ASSERT_TRUE(writer.Open(dir.path() + "/x.avi"));
        EXPECT_EQ(writer.CreateVideoStream(320, 240, code), -1) << code;
        const std::uint8_t unit[] = {0x67, 0x42};
        EXPECT_EQ(writer.WriteFrame(2, unit, true), -1);
    }
}
