// Shortcut keys from the "key" file.
#include "common/TempDir.h"
#include "devices/TKeyBoard.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {
// The key file is written to a temporary folder and read back by TKeyBoard, whose result, table
// and enabled flag are then checked. Every call writes the same path, and opening for writing
// empties it, so a later call replaces the earlier text. The file object closes as it leaves the
// function, which puts the text on disk before LoadShortKeys opens the returned path.
std::string WriteKeyFile(const TempDir& dir, const char* text) {
    const QString path = dir.file("key");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path.toStdString();
}
}  // namespace

TEST(TKeyBoard, ReadsCommandsModifiersAndKeys) {
    TempDir dir;
    const std::string path = WriteKeyFile(dir,
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<ShortKeyElem>\r\n"
        "<FullScreen Ctrl=\"Y\" Shift=\"N\" Alt=\"Y\" Key=\"70\">ignored text</FullScreen>\r\n"
        "<Snapshot Ctrl=\"y\" Shift=\"Y\" Key=\"-12abc\" Other=\"1\"/>\r\n"
        "<Record Key=\"F5\"/>\r\n"
        "<FullScreen Ctrl=\"N\" Key=\"71\"/>\r\n"
        "</ShortKeyElem>\r\n");
    TKeyBoard keys;
    EXPECT_EQ(keys.LoadShortKeys(path), 1);
    EXPECT_EQ(keys.IsEnabled(), 1);
    // The file holds four commands but FullScreen occurs twice, so the table has three.
    ASSERT_EQ(keys.Keys().size(), 3u);

    // An attribute that is absent reads as 0, as Alt does for Snapshot and all three modifiers do
    // for Record.
    struct Case { const char* name; int ctrl, shift, alt, key; };
    const Case cases[] = {
        {"FullScreen", 1, 0, 1, 70},  // the repeated command keeps its first keys
        {"Snapshot", 0, 1, 0, -12},   // a lower-case y is not "Y"; leading number with its sign
        {"Record", 0, 0, 0, 0},       // a key that is not a number
    };
    for (const Case& c : cases) {
        const SHORTKEYELEM* shortcut = keys.Find(c.name);
        ASSERT_NE(shortcut, nullptr) << c.name;
        EXPECT_EQ(shortcut->name, c.name);
        EXPECT_EQ(shortcut->ctrl, c.ctrl) << c.name;
        EXPECT_EQ(shortcut->shift, c.shift) << c.name;
        EXPECT_EQ(shortcut->alt, c.alt) << c.name;
        EXPECT_EQ(shortcut->key, c.key) << c.name;
    }
}

TEST(TKeyBoard, MissingWrongOrBrokenFilesLeaveTheTableEmpty) {
    TempDir dir;
    struct Case { const char* what; const char* text; };
    const Case cases[] = {
        {"other root", "<Keys><Snapshot Key=\"1\"/></Keys>"},
        {"malformed", "<ShortKeyElem><Snapshot Key=\"1\"></ShortKeyElem"},
        {"empty root", "<ShortKeyElem></ShortKeyElem>"},
    };
    for (const Case& c : cases) {
        // A new object for each case, since loads into one object add up.
        TKeyBoard keys;
        // A well-formed root without commands gives 0 just as malformed text does.
        EXPECT_EQ(keys.LoadShortKeys(WriteKeyFile(dir, c.text)), 0) << c.what;
        EXPECT_TRUE(keys.Keys().empty()) << c.what;
    }
    TKeyBoard keys;
    EXPECT_EQ(keys.LoadShortKeys(dir.file("absent").toStdString()), 0);
    EXPECT_EQ(keys.IsEnabled(), 0);
}

TEST(TKeyBoard, LoadingAgainAddsAndABrokenFileKeepsWhatWasRead) {
    TempDir dir;
    TKeyBoard keys;
    EXPECT_EQ(keys.LoadShortKeys(WriteKeyFile(dir, "<ShortKeyElem><A Key=\"1\"/></ShortKeyElem>")), 1);
    EXPECT_EQ(keys.LoadShortKeys(WriteKeyFile(dir, "<ShortKeyElem><B Key=\"2\"/></ShortKeyElem>")), 1);
    EXPECT_EQ(keys.Keys().size(), 2u);
    // The path now holds only the cut-off text, so the two entries still there come from the
    // earlier loads; the failure clears neither them nor the enabled state.
    EXPECT_EQ(keys.LoadShortKeys(WriteKeyFile(dir, "<ShortKeyElem><C")), 0);
    EXPECT_EQ(keys.Keys().size(), 2u);
    EXPECT_EQ(keys.IsEnabled(), 1);
}
