// The playback library's text table: the column a language identifier picks, the first item of a
// code winning (within a file and across loads), UTF-8 texts, and files that are missing or bad.
#include "common/TempDir.h"
#include "PlaybackTestSupport.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"

#include <gtest/gtest.h>

using namespace quaylet;

namespace {

QByteArray Item(int code, const QByteArray& english, const QByteArray& french = "fr", const QByteArray& russian = "ru") {
    return "<Item macro=\"M\" code=\"" + QByteArray::number(code) + "\" desp_c=\"zh\" desp_e=\"" + english +
           "\" desp_r=\"" + russian + "\" desp_f=\"" + french + "\" desp_h=\"he\" desp_per=\"fa\"/>\n";
}

QString WriteTable(TempDir& dir, const char* name, const QByteArray& items) {
    WriteFile(dir.file(name), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Table>\n" + items + "</Table>\n");
    return dir.file(name);
}

}  // namespace

TEST(PlaybackLanguageTable, IdentifierPicksTheColumn) {
    TempDir dir;
    PlaybackLanguageTable table;
    ASSERT_TRUE(table.Load(WriteTable(dir, "t.xml", Item(10030, "File list", "Liste"))));
    const struct {
        int languageId;
        const char* text;
    } cases[] = {{1033, "File list"}, {1036, "Liste"}, {2052, "zh"}, {1049, "ru"}, {1037, "he"}, {1065, "fa"},
                 {1031, ""},  // a column the file leaves out reads empty
                 {3082, ""},  {0, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(table.Text(10030, c.languageId), QString::fromUtf8(c.text)) << c.languageId;
    EXPECT_EQ(table.Text(99999, 1033), QString());
}

TEST(PlaybackLanguageTable, FirstItemOfACodeWinsWithinAFileAndAcrossLoads) {
    TempDir dir;
    PlaybackLanguageTable table;
    ASSERT_TRUE(table.Load(WriteTable(dir, "t.xml", Item(1, "first") + Item(1, "second"))));
    EXPECT_EQ(table.Text(1, 1033), QStringLiteral("first"));
    // The file changes while the program runs: old codes keep their texts, new codes come in.
    ASSERT_TRUE(table.Load(WriteTable(dir, "t.xml", Item(1, "changed") + Item(2, "new"))));
    EXPECT_EQ(table.Text(1, 1033), QStringLiteral("first"));
    EXPECT_EQ(table.Text(2, 1033), QStringLiteral("new"));
}

TEST(PlaybackLanguageTable, Utf8TextsComeBackAsTheirCharacters) {
    TempDir dir;
    PlaybackLanguageTable table;
    ASSERT_TRUE(table.Load(WriteTable(dir, "t.xml",
                                      "<Item macro=\"M\" code=\"5\" desp_r=\"\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA\" "
                                      "desp_h=\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\"/>\n")));
    EXPECT_EQ(table.Text(5, 1049), QString::fromUtf8("Пуск"));
    EXPECT_EQ(table.Text(5, 1037), QString::fromUtf8("שלום"));
}

TEST(PlaybackLanguageTable, BadFilesGiveEmptyTextsAndKeepWhatWasLoaded) {
    TempDir dir;
    PlaybackLanguageTable table;
    EXPECT_FALSE(table.Load(dir.file("missing.xml")));
    EXPECT_EQ(table.Size(), 0u);
    WriteFile(dir.file("broken.xml"), "<Table><Item code=\"1\" desp_e=\"x\"");
    EXPECT_FALSE(table.Load(dir.file("broken.xml")));
    EXPECT_EQ(table.Text(1, 1033), QString());
    // An item without a code is stored under 0; a 10 kB text is kept whole.
    const QByteArray big(10 * 1024, 'x');
    ASSERT_TRUE(table.Load(WriteTable(dir, "t.xml", "<Item macro=\"M\" desp_e=\"no code\"/>\n" + Item(7, big))));
    EXPECT_EQ(table.Text(0, 1033), QStringLiteral("no code"));
    EXPECT_EQ(table.Text(7, 1033).size(), big.size());
    EXPECT_FALSE(table.Load(dir.file("missing.xml")));
    EXPECT_EQ(table.Size(), 2u);
}

// The shipped table lies beside the library and the window's texts come out in the language asked.
TEST(PlaybackLanguageTable, ShippedTableGivesTheWindowTexts) {
    PlaybackLanguageTable table;
    ASSERT_TRUE(table.Load(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml")));
    EXPECT_EQ(table.Text(10030, 1033), QStringLiteral("File list"));
    EXPECT_EQ(table.Text(10030, 2052), QString::fromUtf8("文件列表"));
}
