/*
 * Exercises the record search from its string and time rules up to whole searches on disk. The
 * first three tests call static functions of TSearchFile with tables of cases. The others lay out
 * recordings in a temporary tree, start a search and run the event loop until the end message
 * reaches the window, while a callback gathers the files found. Messages and found files pile up
 * in the fixture, so a test that searches twice must clear both in between. The last tests stop a
 * search from its callback, by a restart, by its destructor and during a repair.
 */
#include "RecordTree.h"
#include "ServiceReceiver.h"
#include "devices/TDiskServer.h"
#include "devices/TSearchFile.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>
#include <mutex>

// Mode 1 compares the text in parentheses, mode 0 the name before them. An exact address match is
// lopsided: a folder without a port answers a search that has one, but a folder with a port does
// not answer a search without it. The length rule shows in "(1.2)", where ")" stands 4 characters
// after "(" and the folder matches, against "(1.)", where it stands 3 after and does not.
TEST(SearchFile, DeviceFolderMatching) {
    struct Case {
        const char* folder;
        int mode;
        const char* text;
        bool exact;
        bool matches;
    };
    const Case cases[] = {
        // by address, exact: the address alone or the address with its port
        {"Gate(192.168.1.64_554)", 1, "192.168.1.64_554", true, true},
        {"Gate(192.168.1.64)", 1, "192.168.1.64_554", true, true},
        {"Gate(192.168.1.64_554)", 1, "192.168.1.64", true, false},
        {"Gate(192.168.1.64_554)", 1, "192.168.1.65_554", true, false},
        {"Gate(192.168.1.64_554)", 1, "168.1", false, true},
        {"Gate(10.0.0.1_554)", 1, "168.1", false, false},
        {"Gate 192.168.1.64_554", 1, "192.168.1.64_554", true, false},
        {"Gate(1.2)", 1, "1.2", true, true},
        {"Gate(1.)", 1, "1.", true, false},  // ")" must stand at least 4 characters after "("
        // by name: case does not matter; without exact match a piece is enough
        {"GATE(192.168.1.64_554)", 0, "gate", true, true},
        {"Gatehouse(192.168.1.65_554)", 0, "gate", true, false},
        {"Gatehouse(192.168.1.65_554)", 0, "gate", false, true},
        {"Gatehouse_192.168.1.65_554", 0, "gate", false, false},
        // empty text: any folder whose parenthesised text is an address, with or without port
        {"Gate(192.168.1.64_554)", 0, "", true, true},
        {"Gate(192.168.1.64)", 1, "", true, true},
        {"Gate(hall_554)", 0, "", true, false},
        {"Gate(192.168.1_554)", 0, "", true, false},
        {"Gate(192.168.1.64", 0, "", true, false},
        {"Gate(192.168.1.64_554)", 7, "Gate", true, true},  // other modes list every device
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSearchFile::DeviceFolderMatches(c.folder, c.mode, c.text, c.exact), c.matches)
            << c.folder << " mode " << c.mode << " '" << c.text << "'";
}

// A record name needs a prefix, an underscore, "CH" with a two-digit channel, three two-digit time
// fields and a lower-case ".avi" at the very end. So "cam_CH16_23_59_59.avi" gives channel 16 and
// prefix "cam", while a name that starts at "CH01", or has no underscore before it, is refused.
TEST(SearchFile, RecordFileNames) {
    struct Case {
        const char* name;
        bool matches;
        int channel;
        const char* prefix;
    };
    const Case cases[] = {
        {"192.168.1.20_554_CH01_08_30_00.avi", true, 1, "192.168.1.20_554"},
        {"cam_CH16_23_59_59.avi", true, 16, "cam"},
        {"192.168.1.20_554_CH01_08_30_00.AVI", false, 0, ""},
        {"192.168.1.20_554_CH01_08_30_00.avi.part", false, 0, ""},
        {"192.168.1.20_554_CH1_8_30_00.avi", false, 0, ""},
        {"CH01_08_30_00.avi", false, 0, ""},
        {"xCH01_08_30_00.avi", false, 0, ""},
        {"notes.txt", false, 0, ""},
    };
    for (const auto& c : cases) {
        int channel = 0;
        QString prefix;
        ASSERT_EQ(TSearchFile::ParseRecordFileName(c.name, &channel, &prefix), c.matches) << c.name;
        // The channel and prefix are compared for accepted names only; the 0 and "" in the refused
        // rows are fillers that no check reads.
        if (c.matches) {
            EXPECT_EQ(channel, c.channel);
            EXPECT_EQ(prefix, c.prefix);
        }
    }
}

// A repaired recording is born when it was repaired and keeps its last write of the recording;
// a recording copied from another disk is born at the copy. Neither birth is its start.
TEST(SearchFile, RecordStartTime) {
    // Built in local time, so the start taken from the day folder and the file name must be local
    // time too. The last write used below is two hours later, at 10:00.
    const int64_t eight = QDateTime(QDate(2024, 5, 1), QTime(8, 0)).toSecsSinceEpoch();
    const int64_t ten = eight + 7200;
    const QString name = QStringLiteral("192.168.1.20_554_CH01_08_00_00.avi");
    struct Case {
        const char* what;
        int64_t birth, lastWrite;
        const char* day;
        int64_t start;
    };
    // A birth is believed only when it is no later than the last write. In the repaired row the
    // birth is 10:01 and the last write 10:00, so the day "2024_05_01" and the "08_00_00" in the
    // name give 08:00. The name is no help without a real date: "May" falls back to the late
    // birth, and month 13 with no birth (-1) leaves -1.
    const Case cases[] = {
        {"born before the last write: its birth", eight + 1, ten, "2024_05_01", eight + 1},
        {"born at the last write", ten, ten, "2024_05_01", ten},
        {"born after the last write (repaired): its name", ten + 60, ten, "2024_05_01", eight},
        {"no birth time: its name", -1, ten, "2024_05_01", eight},
        {"born after, day folder no date: its birth", ten + 60, ten, "May", ten + 60},
        {"no birth time, no date: none", -1, ten, "2024_13_01", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSearchFile::RecordStartTime(c.birth, c.lastWrite, c.day, name), c.start) << c.what;
    // A valid day does not rescue an impossible time: hour 25 with no birth gives -1.
    EXPECT_EQ(TSearchFile::RecordStartTime(-1, ten, "2024_05_01", "cam_CH01_25_00_00.avi"), -1);
}

namespace {
// Gathers the results of a search; its address travels through the callback's integer argument, so
// it must outlive the searcher. The lock covers the file list, which the callback fills and the
// test's thread reads.
struct Found {
    std::mutex lock;
    std::vector<SearchFileResult> files;
    TSearchFile* cancelAtFirst = nullptr;

    static void Callback(const SearchFileResult* r, quintptr user) {
        auto* self = reinterpret_cast<Found*>(user);
        std::lock_guard guard(self->lock);
        self->files.push_back(*r);
        // The cancel is made inside the callback and with the lock held, so CancelSearch must
        // return here without waiting for this callback to finish.
        if (self->cancelAtFirst) self->cancelAtFirst->CancelSearch();
    }
    // Sorted, so that expectations do not depend on the order in which folders are read; a file
    // reported twice stays in the list twice.
    QStringList names() {
        std::lock_guard guard(lock);
        QStringList n;
        for (const auto& f : files) n << f.FileName;
        n.sort();
        return n;
    }
};

// The searchers are locals of the tests or of Search, so they are destroyed before the window and
// the result list they point to.
class SearchFileTree : public ::testing::Test {
protected:
    RecordTree tree;
    ServiceReceiver window;
    Found found;
    const QString day = QStringLiteral("2024_05_01");
    const QString gate = QStringLiteral("Gate(192.168.1.20_554)");

    // Asks for the gate's address with its port on the given drives. The channel is left at its
    // default, which lets every channel through, and window index 2 comes back in the begin
    // message and in each result.
    SearchCondition Condition(const QString& drives, int kind = RECORD_NORMAL) {
        SearchCondition c;
        c.MatchMode = 1;
        c.SearchText = QStringLiteral("192.168.1.20_554");
        c.RecordKind = kind;
        c.Day = day;
        c.Drives = drives;
        c.WindowIndex = 2;
        c.Window = &window;
        return c;
    }
    // Runs one search to its end and returns the sorted names. Clear window.messages and
    // found.files before a second call: an end message left over from the first satisfies the wait
    // at once, and old files would be counted with the new.
    QStringList Search(const SearchCondition& c) {
        TSearchFile search;
        search.SetSearchCB(&Found::Callback, reinterpret_cast<quintptr>(&found));
        found.cancelAtFirst = nullptr;
        EXPECT_EQ(search.DoSearch(&c), 0);
        EXPECT_TRUE(ProcessUntil([&] { return window.count(WM_RECSEARCH_END) == 1; }));
        return found.names();
    }
};
}  // namespace

TEST_F(SearchFileTree, FindsTheRecordersFilesAndOnlyThose) {
    const QString folder = tree.dayFolder('D', "Normal", gate, day);
    RecordTree::makeFile(folder, "192.168.1.20_554_CH01_08_00_00.avi");
    RecordTree::makeFile(folder, "192.168.1.20_554_CH02_09_00_00.avi");
    // The size limit is inclusive: a file of exactly kMinReportedSize is listed, and the next one,
    // a byte shorter and without a stream header, is not.
    RecordTree::makeFile(folder, "192.168.1.20_554_CH01_10_00_00.avi", TSearchFile::kMinReportedSize);
    RecordTree::makeFile(folder, "192.168.1.20_554_CH01_11_00_00.avi", TSearchFile::kMinReportedSize - 1);
    RecordTree::makeFile(folder, "192.168.1.20_554_CH01_12_00_00.AVI");
    RecordTree::makeFile(folder, "snapshot.jpg");
    QDir().mkpath(folder + "/192.168.1.20_554_CH01_13_00_00.avi");  // a folder, not a file
    RecordTree::makeFile(tree.dayFolder('D', "Normal", gate, "2024_05_02"), "192.168.1.20_554_CH01_08_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Normal", "Hall(192.168.1.21_554)", day), "192.168.1.21_554_CH01_08_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Alarm", gate, day), "192.168.1.20_554_CH01_14_00_00.avi");
    // Small files whose video stream header counts 50 pictures and none: a short recording is listed.
    for (const auto& [name, frames] : {std::pair{"192.168.1.20_554_CH01_15_00_00.avi", 50}, {"192.168.1.20_554_CH01_16_00_00.avi", 0}}) {
        QByteArray head(8192, '\0');
        // The length is given because the four zero bytes after "RIFF" would otherwise end the
        // string there.
        head.replace(0, 12, QByteArray("RIFF\0\0\0\0AVI ", 12));
        head.replace(200, 4, "vids");
        // In an AVI stream header the length field stands 32 bytes after the stream type, low byte
        // first, so a count of 50 fits in this one byte and the rest stay zero.
        head[200 + 32] = char(frames);
        QFile file(RecordTree::makeFile(folder, name, 0));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
    }

    EXPECT_EQ(Search(Condition("D")), (QStringList{"192.168.1.20_554_CH01_08_00_00.avi",
                                                   "192.168.1.20_554_CH01_10_00_00.avi",
                                                   "192.168.1.20_554_CH01_15_00_00.avi",
                                                   "192.168.1.20_554_CH02_09_00_00.avi"}));
    // Exactly two messages, begin before end, however many files were found; the files themselves
    // come through the callback.
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(window.messages[0].msg, WM_RECSEARCH_BEGIN);
    EXPECT_EQ(window.messages[0].wParam, 2u);
    EXPECT_EQ(window.messages[1].msg, WM_RECSEARCH_END);

    std::lock_guard guard(found.lock);
    const SearchFileResult* first = nullptr;
    for (const auto& f : found.files)
        if (f.FileName.endsWith("CH01_08_00_00.avi")) first = &f;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Prefix, "192.168.1.20_554");
    EXPECT_EQ(first->FullPath, QDir::cleanPath(folder) + "/192.168.1.20_554_CH01_08_00_00.avi");
    EXPECT_EQ(first->RecordKind, RECORD_NORMAL);
    EXPECT_EQ(first->Size, 600000u);
    EXPECT_EQ(first->WindowIndex, 2);
    EXPECT_GT(first->StartTime, 0);
    // The file is made in a moment, so its start and end nearly coincide; the check lets the end
    // fall up to one second before the start.
    EXPECT_GE(first->EndTime, first->StartTime - 1);
}

TEST_F(SearchFileTree, ChannelAndKindNarrowTheSearch) {
    RecordTree::makeFile(tree.dayFolder('D', "Normal", gate, day), "192.168.1.20_554_CH01_08_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Normal", gate, day), "192.168.1.20_554_CH02_08_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Alarm", gate, day), "192.168.1.20_554_CH02_09_00_00.avi");
    auto c = Condition("D", RECORD_ALARM);
    c.Channel = 2;
    EXPECT_EQ(Search(c), QStringList{"192.168.1.20_554_CH02_09_00_00.avi"});

    // A day text that is a path leads nowhere, not even back to a real day folder.
    found.files.clear();
    window.messages.clear();
    // Joined to the device folder this would resolve to the alarm folder searched above, where the
    // CH02 file still lies, so an empty result shows that the text was refused and not merely that
    // nothing was there.
    c.Day = "../" + gate + "/" + day;
    EXPECT_TRUE(Search(c).isEmpty());
}

TEST_F(SearchFileTree, DriveListRules) {
    RecordTree::makeFile(tree.dayFolder('C', "Normal", gate, day), "192.168.1.20_554_CH01_01_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('D', "Normal", gate, day), "192.168.1.20_554_CH01_02_00_00.avi");
    RecordTree::makeFile(tree.dayFolder('E', "Normal", gate, day), "192.168.1.20_554_CH01_03_00_00.avi");
    struct Case {
        QString drives;
        int kind;
        int files;
    };
    // One file lies on each of C, D and E. Drive letters are case-sensitive, a zero character
    // between two letters does not end the list (D and E give 2 files), and letters missing from
    // Drives.ini find nothing.
    const Case cases[] = {
        {QStringLiteral("c"), RECORD_NORMAL, 0},
        {QStringLiteral("C"), RECORD_NORMAL, 1},
        {QString("D") + QChar(0) + "E", RECORD_NORMAL, 2},
        {QStringLiteral("AB"), RECORD_NORMAL, 0},
        {QStringLiteral("CDE"), 0, 0},  // no such record kind: both messages, no files
    };
    for (const auto& c : cases) {
        window.messages.clear();
        found.files.clear();
        EXPECT_EQ(Search(Condition(c.drives, c.kind)).size(), c.files) << c.drives.toStdString();
        // The begin message is posted even when the search has nothing to list; Search has already
        // waited for the end message.
        EXPECT_EQ(window.count(WM_RECSEARCH_BEGIN), 1);
    }
}

TEST_F(SearchFileTree, CancelStopsAfterTheCurrentFileAndStillEnds) {
    for (int i = 0; i < 50; ++i)
        RecordTree::makeFile(tree.dayFolder('D', "Normal", gate, day),
                             QStringLiteral("192.168.1.20_554_CH01_08_%1_00.avi").arg(i, 2, 10, QChar('0')));
    TSearchFile search;
    // The callback cancels on the first file, so exactly one of the 50 is expected, and the end
    // message must still arrive.
    found.cancelAtFirst = &search;
    search.SetSearchCB(&Found::Callback, reinterpret_cast<quintptr>(&found));
    auto c = Condition("DDDD");
    ASSERT_EQ(search.DoSearch(&c), 0);
    ASSERT_TRUE(ProcessUntil([&] { return window.count(WM_RECSEARCH_END) == 1; }));
    // This second cancel comes from the test's thread after the end message. The checks below read
    // the list without its lock and expect no running search, so the search must be over when it
    // returns.
    search.CancelSearch();
    EXPECT_EQ(found.files.size(), 1u);
    EXPECT_FALSE(search.IsRunning());
}

TEST_F(SearchFileTree, DestroyingARunningSearchWaitsForItsThread) {
    for (int i = 0; i < 200; ++i)
        RecordTree::makeFile(tree.dayFolder('D', "Normal", gate, day),
                             QStringLiteral("192.168.1.20_554_CH01_%1_%2_00.avi").arg(i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')));
    // Each round starts two searches, the second cutting off the first and the reset cutting off
    // the second. A cancelled search still posts its end message, so five rounds give 10, and
    // those already posted are delivered after their searcher is gone.
    for (int round = 0; round < 5; ++round) {
        auto search = std::make_unique<TSearchFile>();
        search->SetSearchCB(&Found::Callback, reinterpret_cast<quintptr>(&found));
        auto c = Condition("DDDDDDDD");
        search->DoSearch(&c);
        search->DoSearch(&c);  // restarts: the first search is cancelled and joined
        // Destroyed before the round ends, while the condition that DoSearch was given by address
        // is still alive.
        search.reset();
    }
    EXPECT_TRUE(ProcessUntil([&] { return window.count(WM_RECSEARCH_END) == 10; }));
}

// A cut recording of an earlier run is repaired by the search before it is listed; a cancel (and
// a new search or the searcher's end, which cancel first) on the UI thread does not wait for a
// copy of gigabytes: the copy stops and the recording stays as it was.
TEST_F(SearchFileTree, ACancelStopsARepairCopyAndLeavesTheRecording) {
    const QString folder = tree.dayFolder('D', "Normal", gate, day);
    const QString path =
        RecordTree::makeCutRecording(folder, "192.168.1.20_554_CH01_08_00_00.avi", RecordTree::kSlowRepairPicture);
    ASSERT_FALSE(path.isEmpty());
    // Asked only after the recording is made, because that creates the folder whose disk is
    // queried.
    if (!RecordTree::RoomForCopy(folder, RecordTree::kSlowRepairPicture)) GTEST_SKIP() << "no room for a repair copy";
    // No reserve: the copy is made however full the test machine's disk is.
    struct NoReserve {
        NoReserve() { DiskServer().OnRecordOptionsChanged(Options(0), 0); }
        ~NoReserve() { DiskServer().OnRecordOptionsChanged(DiskServerOptions(), 0); }
        static DiskServerOptions Options(int reserveMB) {
            DiskServerOptions options;
            options.ResSize = reserveMB;
            return options;
        }
    } noReserve;
    // Taken before the search starts, as the repair may begin at any moment after that.
    const struct stat before = RecordTree::StatOf(path);
    TSearchFile search;
    search.SetSearchCB(&Found::Callback, reinterpret_cast<quintptr>(&found));
    auto c = Condition("D");
    ASSERT_EQ(search.DoSearch(&c), 0);
    // Reads the folder afresh on each call, so the same lambda serves to catch the copy appearing
    // and to see it gone.
    const auto copies = [&] { return QDir(folder).entryList({"*.repair*"}, QDir::Files); };
    ASSERT_TRUE(ProcessUntil([&] { return !copies().isEmpty(); }));
    search.CancelSearch();
    // Checked with no wait in between: the unfinished copy must already be removed when
    // CancelSearch returns.
    EXPECT_EQ(copies(), QStringList());
    const struct stat after = RecordTree::StatOf(path);
    // A different inode would mean that the copy had taken the recording's place; a different
    // size, that the recording itself had been changed.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // A recording whose repair was cut short is not reported at all.
    EXPECT_EQ(found.names(), QStringList());
}
