// The running-download list's rules, the progress figure, the bar's place, the names that
// become path parts and the room the names get.
#include "foundation/MyMessageBox.h"
#include "playback/CDownLoadDlg.h"
#include "playback/CDownLoadList.h"
#include "playback/DownloadSlot.h"
#include "playback/PlaybackFileNames.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"

#include <gtest/gtest.h>

using namespace quaylet;

namespace {

TEST(DownloadList, ProgressIsWholePercentsOfTheBytes) {
    struct Case {
        qint64 received, size;
        int percent;
    };
    // Percents round down, so 999 of 1000 is still 99 and 100 appears only once all bytes are
    // there. Too many bytes stay at 100, a negative count gives 0, and a size of 0 gives 0 instead
    // of a division by zero. The last case needs 64-bit arithmetic, as its byte counts times 100
    // do not fit in 32 bits.
    const Case cases[] = {{0, 1000, 0},      {9, 1000, 0},     {10, 1000, 1},           {999, 1000, 99},
                          {1000, 1000, 100}, {5000, 1000, 100}, {500, 0, 0},             {-1, 1000, 0},
                          {3221225472LL, 4294967295LL, 75}};
    for (const Case& c : cases) EXPECT_EQ(DownloadPercent(c.received, c.size), c.percent) << c.received << '/' << c.size;
}

TEST(DownloadList, TheBarGrowsWithThePercentInsideItsCell) {
    const QRect cell(100, 20, 200, 20);
    EXPECT_EQ(DownloadBarRect(cell, 0).width(), 0);
    EXPECT_EQ(DownloadBarRect(cell, 100), QRect(QPoint(102, 26), QPoint(298, 34)));
    // QRect::right() is left + width - 1, so the cell's right edge is 299. Half of the 197 pixels
    // from 102 is 98 in whole numbers, which puts the bar's last pixel at 199.
    EXPECT_EQ(DownloadBarRect(cell, 50).right(), 102 + (299 - 102) / 2 - 1);
    EXPECT_EQ(DownloadBarRect(cell, 150), DownloadBarRect(cell, 100));
}

TEST(DownloadList, NamesBecomeOnePathPart) {
    // Both kinds of slash are replaced, so a name cannot add a folder level. ".." becomes a single
    // "_", and in "../x" the slash adds the second one.
    const std::pair<const char*, const char*> names[] = {
        {"Yard NVR", "Yard NVR"}, {"a/b\\c", "a_b_c"}, {"..", "_"}, {"../x", "__x"}, {"", "_"}, {"tab\there", "tab_here"},
    };
    for (const auto& [name, part] : names) EXPECT_EQ(SafePathPart(QString::fromUtf8(name)), QString::fromUtf8(part)) << name;
}

// Runs the list without a user: message boxes are answered by a function that records their text.
// The language and that function are process-wide, so TearDown puts both back; the function
// captures this fixture and must not outlive it.
class DownloadListTasks : public ::testing::Test {
protected:
    void SetUp() override {
        ThePlaybackLanguageTable().Load(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"));
        saved = g_nLanguageID;
        g_nLanguageID = 1033;
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            messages.append(message);
            return 1;
        });
    }
    void TearDown() override {
        MyMessageBox::SetAnswerFunction({});
        g_nLanguageID = saved;
    }
    int saved = 0;
    QStringList messages;
    CDownLoadDlg list;
};

TEST_F(DownloadListTasks, ARecorderOfEightChannelsOrLessListsOneTaskAtATime) {
    EXPECT_EQ(list.AddTask(QStringLiteral("a.avi"), 0), 0);
    // The second argument is the recorder's channel count. At 8 a second task is refused while one
    // is listed; the 16 further down passes this rule, so there the duplicate name is what refuses
    // it.
    EXPECT_EQ(list.AddTask(QStringLiteral("b.avi"), 8), -1);
    EXPECT_EQ(messages.value(0), GetPlaybackText(100008));
    EXPECT_EQ(list.AddTask(QStringLiteral("a.avi"), 16), -1);
    EXPECT_EQ(messages.value(1), GetPlaybackText(10078)) << "the same name twice";
}

TEST_F(DownloadListTasks, FourRunAtOnceAndRemovingARowMovesTheOthersUp) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.AddTask(QStringLiteral("f%1.avi").arg(i), 16), i);
    EXPECT_EQ(list.AddTask(QStringLiteral("f4.avi"), 16), -1);
    EXPECT_EQ(messages.value(0), GetPlaybackText(10079));
    // Returns how many tasks remain. Rows close up, so f3.avi moves from row 3 to row 2; a row
    // number kept from AddTask goes stale, and progress is therefore reported by name.
    EXPECT_EQ(list.RemoveTask(1), 3);
    EXPECT_EQ(list.FindTask(QStringLiteral("f1.avi")), -1);
    EXPECT_EQ(list.FindTask(QStringLiteral("f3.avi")), 2);
    list.UpdateTaskProgress(QStringLiteral("f3.avi"), 42);
    list.ShowChangedProgress();
    EXPECT_EQ(list.List()->topLevelItem(2)->text(2), QStringLiteral("42%"));
    // -1 is what FindTask gives for an unknown name; removing it changes nothing.
    EXPECT_EQ(list.RemoveTask(-1), 3);
}

}  // namespace

TEST(DownloadList, TheNameColumnIsFittedFirst) {
    struct Case {
        int room, nameNeeds, progressNeeds, name;
    } cases[] = {
        {600, 200, 90, 200},  // the name whole, the progress the rest
        {600, 550, 90, 510},  // a long name leaves the progress what it needs
        {150, 400, 90, 75},   // never less than half for a name too long
        {0, 200, 90, 0},
    };
    // The rows fit min(nameNeeds, max(room - progressNeeds, room / 2)). For 150, 400, 90 that is
    // max(60, 75) = 75, and the progress column gets the other 75, less than the 90 it needs.
    for (const Case& c : cases) {
        const auto [name, progress] = DownloadColumnWidths(c.room, c.nameNeeds, c.progressNeeds);
        EXPECT_EQ(name, c.name) << c.room << ' ' << c.nameNeeds;
        EXPECT_EQ(name + progress, c.room) << c.room << ' ' << c.nameNeeds;
    }
}
