// Recordings cut short for real: a recording process from the simulated device killed with
// SIGKILL, and one whose disk fills up. After the next start (the disk server's repair before
// its first check), ffprobe reads each file's true length and a full decode reports no error.
#include "RecordTree.h"
#include "common/MediaFileFacts.h"
#include "common/SimRtspProcess.h"
#include "common/SmallDisk.h"
#include "common/WaitFor.h"
#include "devices/RecordFileRepair.h"
#include "devices/TDiskServer.h"
#include "devices/TSearchFile.h"
#include "platform/ProgramStart.h"
#include "sdk/media/AviChunkScan.h"
#include "sdk/media/AviHeader.h"

#include <QtCore/QDate>
#include <QtCore/QProcess>
#include <atomic>
#include <csignal>
#include <map>
#include <gtest/gtest.h>

namespace {

class RecordCutRepairTest : public ::testing::Test {
protected:
    QString RecordFile() {
        const QString folder =
            tree.dayFolder('D', "Normal", "Gate(127.0.0.1_554)", QDate::currentDate().toString("yyyy_MM_dd"));
        QDir().mkpath(folder);
        return folder + "/Gate_CH01_10_00_00.avi";
    }
    void StartRecording(const QString& file) {
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(RECORD_FROM_SIMDEVICE, {QString::number(device.port()), "admin", "pw", file});
        ASSERT_TRUE(recorder.waitForStarted());
    }
    // What the next start of the program does with the record disks: its disk server repairs
    // them on its check thread, after its first check (a full disk is not kept waiting for the
    // copies): the file is still cut when that check asks for the disks' room.
    static void NextStart(const QString& file, bool cutUntilFirstCheck = true) {
        MarkProgramStart();
        TDiskServer server;
        DiskServerOptions options;
        options.Disk = "D";
        server.OnRecordOptionsChanged(options, 0);
        std::atomic<int> wholeAtFirstCheck{-1};  // set after the settings, whose disk choice asks too
        server.SetFreeSpaceFn([&](QChar) -> uint64_t {
            int unknown = -1;
            wholeAtFirstCheck.compare_exchange_strong(unknown, media::AviFileIsWhole(file.toStdString()));
            return 100000;
        });
        server.SetCheckInterval(100);
        server.StartDiskSrvr();
        EXPECT_TRUE(WaitFor([&] { return media::AviFileIsWhole(file.toStdString()); }, 60000));
        server.StopDiskSrvr();
        if (cutUntilFirstCheck) {
            EXPECT_EQ(wholeAtFirstCheck, 0);
        }
    }
    // What the record search lists for one day's normal recordings on disk D, by name.
    static std::map<QString, SearchFileResult> Search(const QString& day) {
        struct Found {
            static void Callback(const SearchFileResult* result, quintptr user) {
                reinterpret_cast<std::map<QString, SearchFileResult>*>(user)->emplace(result->FileName, *result);
            }
        };
        std::map<QString, SearchFileResult> found;
        TSearchFile search;
        search.SetSearchCB(&Found::Callback, reinterpret_cast<quintptr>(&found));
        SearchCondition condition;
        condition.Day = day;
        condition.Drives = "D";
        EXPECT_EQ(search.DoSearch(&condition), 0);
        EXPECT_TRUE(WaitFor([&] { return !search.IsRunning(); }, 60000));
        return found;
    }
    static QStringList SearchToday() {
        QStringList names;
        for (const auto& [name, result] : Search(QDate::currentDate().toString("yyyy_MM_dd"))) names << name;
        return names;
    }
    static double SecondsOf(long long frames, const QString& file) {
        media::AviVideoHeader header;
        media::ReadAviVideoHeaderFromFile(file.toStdString(), header);
        const double fps = header.scale ? double(header.rate) / header.scale : 25.0;
        return double(frames) / fps;
    }
    static void ExpectWholeAndTrue(const QString& file, long long frames) {
        EXPECT_TRUE(media::AviFileIsWhole(file.toStdString()));
        EXPECT_EQ(ReadMediaFile(file).lastVideoDts + 1, frames);
        EXPECT_NEAR(FfprobeSeconds(file), SecondsOf(frames, file), 1.0);
        EXPECT_EQ(FfmpegDecodeErrors(file).toStdString(), "");
    }

    RecordTree tree;
    SimRtspProcess device{1, "admin", "pw"};
    QProcess recorder;
};

TEST_F(RecordCutRepairTest, ARecordingKilledMidwayIsWholeAfterTheNextStart) {
    ASSERT_TRUE(device.isReady());
    const QString file = RecordFile();
    StartRecording(file);
    // Some seconds on disk, enough for the record search to list the file, then the process dies
    // without a word.
    ASSERT_TRUE(WaitFor([&] {
        media::AviVideoHeader header;
        return media::ReadAviVideoHeaderFromFile(file.toStdString(), header) && header.length >= 100 &&
               QFileInfo(file).size() > TSearchFile::kMinReportedSize + 100000;
    }, 90000));
    QThread::msleep(300);
    ::kill(pid_t(recorder.processId()), SIGKILL);
    ASSERT_TRUE(recorder.waitForFinished());
    ASSERT_FALSE(media::AviFileIsWhole(file.toStdString()));
    const long long frames = ReadMediaFile(file).lastVideoDts + 1;  // read in file order, as they lie
    ASSERT_GE(frames, 100);

    // The record search meets a copy left by an earlier run and repairs it before listing it;
    // the file of this run it leaves alone.
    const QString earlier = QFileInfo(file).absolutePath() + "/Gate_CH02_09_00_00.avi";
    ASSERT_TRUE(QFile::copy(file, earlier));
    {
        QFile old(earlier);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(SearchToday(), QStringList({"Gate_CH01_10_00_00.avi", "Gate_CH02_09_00_00.avi"}));
    ExpectWholeAndTrue(earlier, frames);
    EXPECT_FALSE(media::AviFileIsWhole(file.toStdString()));

    // A repaired file is born at its repair, after its last recorded picture: the search takes its
    // start from its name, as the recorder gave it.
    const QString dayFolder = tree.dayFolder('D', "Normal", "Gate(127.0.0.1_554)", "2024_05_01");
    QDir().mkpath(dayFolder);
    const QString older = dayFolder + "/Gate_CH03_08_00_00.avi";
    const QDateTime lastPicture(QDate(2024, 5, 1), QTime(8, 10));
    ASSERT_TRUE(QFile::copy(file, older));
    {
        QFile old(older);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(lastPicture, QFileDevice::FileModificationTime));
    }
    const auto listed = Search("2024_05_01");
    ASSERT_EQ(listed.count("Gate_CH03_08_00_00.avi"), 1u);
    const SearchFileResult& repaired = listed.at("Gate_CH03_08_00_00.avi");
    EXPECT_EQ(repaired.StartTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0)).toSecsSinceEpoch());
    EXPECT_EQ(repaired.EndTime, lastPicture.toSecsSinceEpoch());
    ExpectWholeAndTrue(older, frames);

    NextStart(file);
    ExpectWholeAndTrue(file, frames);
}

TEST_F(RecordCutRepairTest, ARecordingStoppedByAFullDiskIsWholeAtOnceAndAfterTheNextStart) {
    ASSERT_TRUE(device.isReady());
    SmallDisk disk(tree.driveFolder('D'), "4m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const QString file = RecordFile();
    {
        // Another file takes all but 400 KB: a few seconds of pictures.
        QFile filler(tree.driveFolder('D') + "/other.bin");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        ASSERT_TRUE(filler.resize(0));
        const QByteArray block(64 * 1024, 'x');
        for (int i = 0; i < 58; ++i) ASSERT_EQ(filler.write(block), block.size());
    }
    StartRecording(file);
    ASSERT_TRUE(recorder.waitForFinished(90000));
    EXPECT_EQ(recorder.exitCode(), 3);  // the recording reported its write error
    EXPECT_TRUE(recorder.readAllStandardOutput().contains("write-error"));
    const long long frames = ReadMediaFile(file).lastVideoDts + 1;
    ASSERT_GE(frames, 10);
    ExpectWholeAndTrue(file, frames);

    NextStart(file, false);
    ExpectWholeAndTrue(file, frames);
}

// A power cut before a recording's first picture reached the disk leaves nothing, or its headers
// alone: no player opens it and nothing is lost with it, so the repair removes it. Bytes that are
// no record file, a file of this run, and a name that links elsewhere are left as they are.
TEST(RecordCutBeforeItsFirstPicture, IsRemovedAndAnythingElseStays) {
    RecordTree tree;
    const QString folder = tree.dayFolder('D', "Normal", "Gate(127.0.0.1_554)", "2024_05_01");
    const QString cut = RecordTree::makeCutRecording(folder, "headers.avi", 1000);
    ASSERT_FALSE(cut.isEmpty());
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::ReadOnly));
    const QByteArray recording = cutFile.readAll();
    cutFile.close();
    const QByteArray headers = recording.left(recording.indexOf("movi") + 4);
    const QDateTime lastRun(QDate(2024, 5, 1), QTime(8, 10));

    struct Case {
        const char* what;
        QByteArray bytes;
        QDateTime written;
        media::AviRepairResult result;
        bool kept;
        bool linked = false;  // the recording's name links to the bytes, kept elsewhere
    };
    const Case cases[] = {
        {"cut to nothing", {}, lastRun, media::AviRepairResult::HeldNothing, false},
        {"its headers and no picture", headers, lastRun, media::AviRepairResult::HeldNothing, false},
        {"no record file", QByteArray("RIFF\xff\xff\xff\xff" "WAVEfmt ", 16), lastRun,
         media::AviRepairResult::NotRepairable, true},
        {"empty, of this run", {}, QDateTime::currentDateTime().addSecs(60), media::AviRepairResult::AlreadyWhole, true},
        {"a link to an empty file", {}, lastRun, media::AviRepairResult::NotRepairable, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder + "/Gate_CH01_08_00_00.avi";
        const QString bytesAt = c.linked ? tree.file("elsewhere.bin") : path;
        if (c.linked) ASSERT_TRUE(QFile::link(bytesAt, path));
        {
            QFile file(bytesAt);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
            file.flush();
            ASSERT_TRUE(file.setFileTime(c.written, QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(RepairRecordFileLeftCut(path, QDateTime::currentDateTime()), c.result);
        EXPECT_EQ(QFileInfo::exists(path), c.kept);  // a link and what it names
        QFile::remove(path);
        QFile::remove(bytesAt);
    }
}

}  // namespace
