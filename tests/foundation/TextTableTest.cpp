/*
 * Checks how texts are looked up by code and language, and whether the shipped tables cover the
 * ids the program uses. Some tests write small XML files into a temporary folder, load them and
 * compare return codes and texts. Others read the shipped tables, mainly to hold them against the
 * ids that ScanSourceForTextIds collects from the src folder. The last two feed that scanner short
 * source files, since an id it overlooks would go unchecked in the tables.
 */
#include "foundation/EventTextTable.h"
#include "foundation/TextIdScan.h"
#include "foundation/TextTable.h"

#include "common/TempDir.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// Restores the UI language a test changed.
struct LanguageGuard {
    // Read when the guard is built, so declare the guard before the first SetUiLanguage; the
    // destructor runs even when an ASSERT ends the test early.
    int saved = GetUiLanguage();
    ~LanguageGuard() { SetUiLanguage(saved); }
};

// A failed ASSERT returns from this helper only, and the test goes on. QFile closes the file on
// leaving the scope, so the bytes are written out before the caller loads them.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Row A mixes a named reference with two numeric ones: 65 decodes to the letter A and x4E2D to the
// character that desp_c holds as plain bytes. B and C share a code, D has none, and the code of E
// only starts with digits.
const QByteArray kTable =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Table>\n"
    "<Item macro=\"A\" code=\"10001\" desp_c=\"\xE4\xB8\xAD\" desp_e=\"Start &amp; go\" desp_r=\"\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA\" "
    "desp_g=\"Los &#65;&#x4E2D;\" desp_h=\"\xD7\xA9\xD7\x9C\"/>\n"
    "<Item macro=\"B\" code=\"40003\" desp_e=\"first\"/>\n"
    "<Item macro=\"C\" code=\"40003\" desp_e=\"second\"/>\n"
    "<Item macro=\"D\" desp_e=\"no code\"/>\n"
    "<Item macro=\"E\" code=\"12abc\" desp_e=\"digits first\"/>\n"
    "</Table>\n";

}  // namespace

TEST(TextTable, LooksUpByCodeInTheCurrentLanguage) {
    LanguageGuard guard;
    TempProgramDir dir;
    WriteFile(dir.file("Table.xml"), kTable);
    sd_event table;
    ASSERT_EQ(table.Load(), 1);

    struct Case {
        int language;
        int code;
        int result;
        const char* text;
    };
    // Code and language miss in different ways. An unknown code gives 0, a language outside the
    // range still gives 1, and both leave the caller's string alone; a text missing for a valid
    // language gives 1 and empties the string.
    const Case cases[] = {
        {1, 10001, 1, "Start & go"},
        {11, 10001, 1, "Los A\xE4\xB8\xAD"},        // same code, German: no reload needed
        {0, 10001, 1, "\xE4\xB8\xAD"},
        {2, 10001, 1, "\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA"},
        {4, 10001, 1, ""},                          // missing attribute: empty, no fallback
        {1, 40003, 1, "first"},                     // the first item of a code wins
        {1, 0, 1, "no code"},
        {1, 12, 1, "digits first"},
        {1, 99999, 0, "untouched"},
        {15, 10001, 1, "untouched"},                // language outside 0..14
        {-1, 10001, 1, "untouched"},
    };
    for (const Case& c : cases) {
        SetUiLanguage(c.language);
        std::string text = "untouched";
        EXPECT_EQ(table.GetText(c.code, text), c.result) << c.code << " " << c.language;
        EXPECT_EQ(text, c.text) << c.code << " " << c.language;
    }
    // In both rows the category equals the code divided by 10000 without the remainder: 40003
    // gives 4 and 10001 gives 1.
    EXPECT_EQ(table.Items().at(40003).category, 4);
    EXPECT_EQ(table.Items().at(10001).category, 1);
    EXPECT_EQ(table.Items().at(40003).macro, "B");
}

TEST(TextTable, BadFileLeavesTheTableAsItWas) {
    TempProgramDir dir;
    WriteFile(dir.file("LanTable.xml"), kTable);
    TOutStringFormat table;
    ASSERT_EQ(table.Load(), 1);
    const size_t count = table.Items().size();

    const QByteArray bad[] = {
        kTable.left(kTable.size() / 2),        // truncated
        "<Table><Item code=\"1\" desp_e=\"x\"></Table>",  // Item never ended
        "",
    };
    for (const QByteArray& bytes : bad) {
        WriteFile(dir.file("LanTable.xml"), bytes);
        EXPECT_EQ(table.Load(), 0);
        EXPECT_EQ(table.Items().size(), count);
    }
    QFile::remove(dir.file("LanTable.xml"));
    EXPECT_EQ(table.Load(), 0);

    // This text is well-formed, but its root is not Table, so its Item must not be taken. A new
    // object ensures that no earlier rows hide that.
    TOutStringFormat empty;
    WriteFile(dir.file("LanTable.xml"), "<Other><Item code=\"1\"/></Other>");
    EXPECT_EQ(empty.Load(), 0);
    EXPECT_TRUE(empty.Items().empty());
}

TEST(TextTable, GetLangTextConvertsAndGivesEmptyForMissing) {
    LanguageGuard guard;
    LoadShippedTextTables();
    SetUiLanguage(1);
    EXPECT_EQ(GetLangText(10293), QStringLiteral("OK"));
    SetUiLanguage(0);
    EXPECT_EQ(GetLangText(10294), QString::fromUtf8("\xE5\x8F\x96\xE6\xB6\x88"));  // 取消
    SetUiLanguage(13);
    EXPECT_EQ(GetLangText(10290), QString::fromUtf8("\xD7\x9B\xD7\x9F"));  // כן
    // GetLangText has only its return value to show a miss, so a language out of range and an
    // unknown code both come back as an empty QString.
    SetUiLanguage(15);
    EXPECT_EQ(GetLangText(10293), QString());
    SetUiLanguage(1);
    EXPECT_EQ(GetLangText(1), QString());
}

// Every text id the program asks for is in the shipped tables, non-empty, in all 15 languages.
TEST(TextTable, EveryUsedTextExistsInEveryLanguage) {
    LoadShippedTextTables();
    const UsedTextIds used = ScanSourceForTextIds(QStringLiteral(VANTREL_SOURCE_DIR "/src"));
    // An empty scan would let the loops below pass without checking one id.
    EXPECT_FALSE(used.ui.empty());
    // The device-event texts are reached only through these: a scan that lost them would pass
    // with their ids missing.
    for (const char* wrapper : {"EventText", "DeviceEventLine", "LiveViewEventText", "ConfigPageEventText"})
        EXPECT_TRUE(std::any_of(used.wrappers.begin(), used.wrappers.end(),
                                [&](const TextWrapper& w) { return w.name == QLatin1String(wrapper); }))
            << wrapper;
    for (int code : used.ui) {
        const auto found = g_UiTextTable.Items().find(code);
        if (found == g_UiTextTable.Items().end()) {
            ADD_FAILURE() << "LanTable.xml lacks UI text " << code;
            continue;
        }
        for (int slot = 0; slot < kLanguageCount; ++slot)
            EXPECT_FALSE(found->second.texts[slot].empty()) << "UI text " << code << " " << kLanguageAttributes[slot];
    }
    for (int code : used.event) {
        const auto found = g_EventTextTable.Items().find(code);
        if (found == g_EventTextTable.Items().end()) {
            ADD_FAILURE() << "Table.xml lacks event text " << code;
            continue;
        }
        for (int slot = 0; slot < kLanguageCount; ++slot)
            EXPECT_FALSE(found->second.texts[slot].empty()) << "event text " << code << " " << kLanguageAttributes[slot];
    }
}

// The playback library's texts live in its own table, which ships beside the library.
TEST(TextTable, EveryPlaybackTextExistsInEveryLanguage) {
    const UsedTextIds used = ScanSourceForTextIds(QStringLiteral(VANTREL_SOURCE_DIR "/src"));
    EXPECT_FALSE(used.playback.empty());
    std::map<int, LanguageTexts> table;
    ASSERT_EQ(ReadTextTableFile(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"),
                                [&](TextTableRow&& row) { table.emplace(row.code, row.texts); }),
              1);
    for (int code : used.playback) {
        const auto found = table.find(code);
        // ASSERT ends the test at the first missing code, since the loop below would otherwise
        // read through the end iterator.
        ASSERT_NE(found, table.end()) << "LanTablePlayback.xml lacks text " << code;
        for (int slot = 0; slot < kLanguageCount; ++slot)
            EXPECT_FALSE(found->second[slot].empty()) << "playback text " << code << " " << kLanguageAttributes[slot];
    }
}

// The files merge line by line between branches, so each line must stay one whole item.
TEST(TextTable, ShippedFilesHoldOneCompleteItemPerLine) {
    for (const char* name : {"LanTable.xml", "Table.xml", "LanTablePlayback.xml"}) {
        const auto problems = CheckTextTableFile(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name);
        for (const std::string& problem : problems) ADD_FAILURE() << name << ": " << problem;
    }
}

TEST(TextTable, ScannerFindsCallsAndMarkers) {
    TempDir dir;
    WriteFile(dir.file("a.cpp"),
              "x = GetLangText( 10290 ); y = GetLangText(code);\n"
              "g_EventTextTable.GetText(40003, s); p->g_EventTextTable->GetText(1,s);\n"
              "// ui-text-ids: 10291, 10292 10293\n// event-text-ids: 60101\n");
    // GetLangText(code) yields nothing, as its argument is no number. A call through a pointer
    // counts too, which gives event id 1, and a marker line may part its ids with commas or
    // blanks.
    const UsedTextIds used = ScanSourceForTextIds(dir.path());
    EXPECT_EQ(used.ui, (std::set<int>{10290, 10291, 10292, 10293}));
    EXPECT_EQ(used.event, (std::set<int>{1, 40003, 60101}));
}

// Texts reached through functions that hand a text id on: declared in a header, called anywhere;
// defined only in a .cpp, followed in that file alone (a like-named helper elsewhere takes other
// numbers).
TEST(TextTable, ScannerFollowsWrappers) {
    TempDir dir;
    WriteFile(dir.file("texts.h"), "QString EventText(int code);\nQString Line(int code, const Tag& t);\n");
    // Line has no lookup of its own: it hands code to EventText, which hands it to the table. The
    // scanner has to follow both steps to take 60104 and 60107 as event ids.
    WriteFile(dir.file("texts.cpp"),
              "QString EventText(int code) {\n  std::string text;\n  g_EventTextTable.GetText(code, text);\n"
              "  return QString::fromStdString(text);\n}\n"
              "QString Line(int code, const Tag& t) { return Fill(\"%1 %2\", EventText(code), t); }\n");
    // Tell passes on two ids. The first call gives 10915 through kTitle and 10292 from the default
    // caption; the second gives 10335 and 10111 from both arms of the condition, while kMargin + 1
    // is no id and must add neither 16 nor 17.
    WriteFile(dir.file("user.cpp"),
              "namespace {\nconstexpr int kTitle = 10915;\nconstexpr int kMargin = 16;\n"
              "void Tell(QWidget* parent, int text, int caption = 10292) {\n"
              "  Box(GetLangText(text), GetLangText(caption), parent);\n}\n}\n"
              "void Run() {\n  Tell(this, kTitle);\n  Tell(this, on ? 10335 : 10111, kMargin + 1);\n"
              "  Announce(Line(60104, tag), EventText(60106) + EventText(code));\n"
              "  Announce(Line(  60107 ,Tag::Of(f(1, 2))));\n}\n");
    // If wrappers were matched by name across files, the 7 here would turn up among the UI ids.
    WriteFile(dir.file("other.cpp"), "void Tell(int seconds) { Wait(seconds); }\nvoid F() { Tell(7); }\n");
    const UsedTextIds used = ScanSourceForTextIds(dir.path());
    EXPECT_EQ(used.ui, (std::set<int>{10111, 10292, 10335, 10915}));
    EXPECT_EQ(used.event, (std::set<int>{60104, 60106, 60107}));
    QStringList names;
    for (const TextWrapper& wrapper : used.wrappers) names << wrapper.name;
    EXPECT_TRUE(names.contains("EventText") && names.contains("Line") && names.contains("Tell")) << names.join(' ').toStdString();
}
