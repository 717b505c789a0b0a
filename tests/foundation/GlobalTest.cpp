/*
 * Checks the general helpers for time, names, colours, text, list columns, the local machine, XML
 * and images. Most tests run a table of inputs and expected results through one helper and print
 * the input on failure. Lists passed in for filling start with a "kept" entry, to prove that the
 * helper appends. Tests that depend on the time zone or on the user's configuration folder change
 * that setting for a limited stretch, since it belongs to the whole process.
 */
#include "common/TzScope.h"
#include "common/TempDir.h"
#include "foundation/global.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>
#include <climits>

namespace {
SYSTEMTIME makeTime(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    SYSTEMTIME t;
    t.wYear = y; t.wMonth = mo; t.wDay = d; t.wHour = h; t.wMinute = mi; t.wSecond = s; t.wMilliseconds = ms;
    return t;
}
}  // namespace

TEST(GlobalTime, CompareIgnoresMillisecondsAndWeekday) {
    SYSTEMTIME a = makeTime(2014, 3, 9, 10, 20, 30, 1);
    SYSTEMTIME b = makeTime(2014, 3, 9, 10, 20, 30, 999);
    b.wDayOfWeek = 5;
    EXPECT_EQ(CompareSystemTime(a, b), 0);
    // In the first rows the lower fields are smaller than in the base time: 2015-01-01 00:00:00
    // must still win over 2014-03-09 10:20:30. A comparison that did not go from the year
    // downwards would fail here.
    struct Case { SYSTEMTIME later; } cases[] = {
        {makeTime(2015, 1, 1, 0, 0, 0)}, {makeTime(2014, 4, 1, 0, 0, 0)}, {makeTime(2014, 3, 10, 0, 0, 0)},
        {makeTime(2014, 3, 9, 11, 0, 0)}, {makeTime(2014, 3, 9, 10, 21, 0)}, {makeTime(2014, 3, 9, 10, 20, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareSystemTime(a, c.later), -1) << FormatSystemTime(c.later).toStdString();
        EXPECT_EQ(CompareSystemTime(c.later, a), 1) << FormatSystemTime(c.later).toStdString();
    }
}

TEST(GlobalTime, SecondsBetweenAndPackedTimesAreLocal) {
    // The zones are POSIX rules, in which a positive offset lies west of Greenwich. In the third
    // one the clocks went forward at 2:00 on 9 March 2014, so both the pair around midnight and
    // the packed time of 10:20:30 lie after the change.
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"}) {
        TzScope tz(zone);
        // The result is the first time minus the second, so it is negative when the first is
        // earlier, as in the next check.
        EXPECT_EQ(GetSecondsBetween(makeTime(2014, 3, 10, 0, 0, 5), makeTime(2014, 3, 9, 23, 59, 55)), 10) << zone;
        EXPECT_EQ(GetSecondsBetween(makeTime(2014, 1, 1, 0, 0, 0), makeTime(2014, 1, 2, 0, 0, 0)), -86400) << zone;
        int64_t t = 0;
        // Date and time are decimal digit groups here: 20140309 is year, month, day and 102030 is
        // hour, minute, second. PackDate and PackTime below use other layouts.
        EXPECT_EQ(MakeTimeFromPacked(t, 20140309, 102030), 1);
        EXPECT_EQ(FormatSystemTime(SecondsToLocalTime(t)), "2014-03-09 10:20:30") << zone;
    }
    {
        // Across the spring change in Central Europe the day has 23 hours.
        TzScope tz("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(GetSecondsBetween(makeTime(2014, 3, 31, 0, 0, 0), makeTime(2014, 3, 30, 0, 0, 0)), 23 * 3600);
    }
    // The date is packed in bit fields: 2014 * 512 + 3 * 32 + 9 = 1031273.
    EXPECT_EQ(PackDate(2014, 3, 9), 1031273);
    // The time is a plain count of seconds since midnight: 3600 + 2 * 60 + 3 = 3723.
    EXPECT_EQ(PackTime(1, 2, 3), 3723);
}

TEST(GlobalNames, ForbiddenCharacters) {
    for (QChar c : QStringLiteral("/\\:*?<>|`~!{}@#$%^&()+=;'"))
        EXPECT_TRUE(HasForbiddenChar(QStringLiteral("cam") + c + "1")) << QString(c).toStdString();
    // Double quotes, commas, dots, spaces and letters outside ASCII are allowed, and so is an
    // empty name.
    for (const char* ok : {"Gate \"North\"", "cam.1,2-3_4 5", "", "Nordtor Süd 北门"})
        EXPECT_FALSE(HasForbiddenChar(QString::fromUtf8(ok))) << ok;
}

TEST(GlobalNames, AlphaNumericIsAsciiOnly) {
    struct Case { const char* name; bool ok; } cases[] = {
        {"", true}, {"admin", true}, {"Admin2014", true}, {"ad min", false}, {"ad_min", false},
        {"Süd", false}, {"管理", false}, {"a.b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAlphaNumeric(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST(GlobalNames, IPv4Check) {
    // The code tells the failures apart: -1 for the broadcast address, -2 for a wrong number of
    // parts or a part above 255, -3 for a trailing dot after three parts. An empty part in the
    // middle, as in 1..2.3, is accepted. The twenty-digit part must count as too large and not
    // wrap into range.
    struct Case { const char* text; int result; } cases[] = {
        {"192.168.1.10", 0}, {"10.0.0.1", 0}, {"1..2.3", 0}, {"0.0.0.0", 0},
        {"255.255.255.255", -1},
        {"192.168.1", -2}, {"1.2.3.4.5", -2}, {"", -2}, {"300.1.1.1", -2}, {"1.1.1.300", -2},
        {"1.1.1.99999999999999999999", -2}, {"1.2.3.", -3},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckIPv4Address(c.text), c.result) << c.text;
}

TEST(GlobalColor, TextRoundTripsEveryComponent) {
    // A COLORREF keeps red in its lowest byte, so this value is 0x201005, while the text puts red
    // first. The single-colour values in the loop below would reveal swapped components.
    EXPECT_EQ(ColorToText(RGB(5, 16, 32)), "#051020");
    EXPECT_EQ(TextToColor("#051020"), RGB(5, 16, 32));
    for (COLORREF c : {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0), RGB(255, 255, 255),
                       RGB(1, 2, 3), RGB(0xab, 0xcd, 0xef)})
        EXPECT_EQ(TextToColor(ColorToText(c)), c) << ColorToText(c).toStdString();
    EXPECT_EQ(ColorToText(RGB(0, 0, 255)), "#0000ff");
    EXPECT_EQ(TextToColor("#ABCDEF"), RGB(0xab, 0xcd, 0xef));
    EXPECT_EQ(TextToColor("#0000000"), 0u);  // seven digits
    // Malformed text gives 0, the same value as black, so a caller cannot tell the two apart by
    // the result.
    EXPECT_EQ(TextToColor(""), 0u);
    EXPECT_EQ(TextToColor("#zz"), 0u);
}

TEST(GlobalText, DigitsAndCommas) {
    EXPECT_EQ(DigitsToArray("0459"), (std::vector<int>{0, 4, 5, 9}));
    EXPECT_TRUE(DigitsToArray("").empty());
    struct Case { const char* text; QStringList pieces; } cases[] = {
        {"abc", {"abc"}}, {"", {""}}, {"a,b", {"a", "b"}}, {"a,,b,", {"a", "", "b", ""}}, {",", {"", ""}},
    };
    for (const auto& c : cases) {
        QStringList out{"kept"};
        // Pieces are added after what the list already holds. Text with n commas gives n + 1
        // pieces, empty ones included, so even empty text adds one.
        SplitByComma(out, c.text);
        EXPECT_EQ(out, QStringList{"kept"} + c.pieces) << c.text;
    }
}

TEST(GlobalListColumns, DefinitionsBecomeColumns) {
    // Parts are separated by semicolons, and the first comma in a part divides the title from the
    // width. That is why "Size, MB,80" gives width 0: the width text is " MB,80", which does not
    // begin with a number. A leading space before the digits is skipped.
    struct Case { const char* text; std::vector<ListColumn> columns; } cases[] = {
        {"Name,120;Address,80;", {{"Name", 120}, {"Address", 80}}},
        {"Name,120;Address,80", {{"Name", 120}, {"Address", 80}}},
        {",5", {{"", 5}}},
        {"", {}},
        // A part without a comma ends the list: later parts never slide onto its column.
        {"Name,120;Tail", {{"Name", 120}}},
        {"No comma", {}},
        {"Name,120;Lost;Address,80", {{"Name", 120}}},
        {"Name,120;;Address,80", {{"Name", 120}}},
        {";Name,120", {}},
        // Widths: leading digits only, never negative, saturating rather than wrapping.
        {"Time,x;", {{"Time", 0}}},
        {"Name,;Size,12px", {{"Name", 0}, {"Size", 12}}},
        {"Name, 80", {{"Name", 80}}},
        {"Name,-40;Size,+7", {{"Name", 0}, {"Size", 0}}},
        {"Wide,999999999999", {{"Wide", INT_MAX}}},
        {"Wide,2147483647;Over,2147483648", {{"Wide", INT_MAX}, {"Over", INT_MAX}}},
        {"Wide,4294967376", {{"Wide", INT_MAX}}},  // 2^32 + 80 must not wrap to 80
        {"Size, MB,80", {{"Size", 0}}},
        {"Größe,90;Время,60", {{"Größe", 90}, {"Время", 60}}},
        {"Name,\u0661\u0662", {{"Name", 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseListColumns(QString::fromUtf8(c.text)), c.columns) << c.text;
    QTreeWidget tree;
    // The result is 1 for two columns, so it is not the column count. Title and width are read
    // back from the widget itself.
    EXPECT_EQ(InsertListColumns(&tree, "No.,40;Device,150;"), 1);
    EXPECT_EQ(tree.columnCount(), 2);
    EXPECT_EQ(tree.headerItem()->text(1), "Device");
    EXPECT_EQ(tree.columnWidth(1), 150);
    QTableWidget table;
    EXPECT_EQ(InsertListColumns(&table, "No.,40;Device,150"), 1);
    ASSERT_EQ(table.columnCount(), 2);
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "No.");
    EXPECT_EQ(table.columnWidth(0), 40);
    // The cast selects the overload; a bare nullptr would fit both the tree and the table version.
    EXPECT_EQ(InsertListColumns(static_cast<QTreeWidget*>(nullptr), "a,1"), 0);
}

TEST(GlobalMachine, LocalAddressesAreValidAndNotLoopback) {
    std::vector<std::string> addresses{"kept"};
    GetLocalIPv4Addresses(addresses);
    EXPECT_EQ(addresses.front(), "kept");
    // Starts behind the "kept" entry. On a machine without a network address the loop has nothing
    // to check and the test still passes.
    for (size_t i = 1; i < addresses.size(); ++i) {
        EXPECT_EQ(CheckIPv4Address(QString::fromStdString(addresses[i])), 0) << addresses[i];
        // Searching backwards from position 0 can match only at the very start, so 0 means that
        // the address begins with 127.
        EXPECT_NE(addresses[i].rfind("127.", 0), 0u) << addresses[i];
    }
}

TEST(GlobalMachine, AutoRunWritesAndRemovesTheEntry) {
    TempDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Points the autostart folder at a temporary directory, so the test does not touch the real
    // entry of the user who runs it.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    AddAutoRun();
    QFile entry(home.file("autostart/QuillmoraVOV.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("test_foundation"));
    entry.close();
    EXPECT_EQ(RemoveAutoRun(), 1);
    EXPECT_FALSE(entry.exists());
    // Removing an entry that is already gone also reports 1.
    EXPECT_EQ(RemoveAutoRun(), 1);
    // An unset variable reads as empty, so it is removed again rather than set to an empty value.
    if (old.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", old);
}

TEST(GlobalXml, LoadsFromFileOrTextAndThrowsOnFailure) {
    TempDir dir;
    QFile f(dir.file("Systemcfg.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><Config><Language cursel=\"2\"/></Config>");
    f.close();
    QDomDocument doc;
    // The last argument selects the source: 1 takes the string as a file path, 0 as the XML text
    // itself.
    EXPECT_EQ(LoadXmlDom(doc, dir.file("Systemcfg.xml").toStdString(), 1), 1);
    EXPECT_EQ(doc.documentElement().firstChildElement("Language").attribute("cursel"), "2");
    EXPECT_EQ(LoadXmlDom(doc, "<a><b/></a>", 0), 1);
    // The same document object is loaded again, and its new root shows that the earlier content
    // was replaced.
    EXPECT_EQ(doc.documentElement().tagName(), "a");
    EXPECT_THROW(LoadXmlDom(doc, dir.file("missing.xml").toStdString(), 1), XmlDomError);
    EXPECT_THROW(LoadXmlDom(doc, "<a><b></a>", 0), XmlDomError);
    EXPECT_THROW(LoadXmlDom(doc, "", 0), XmlDomError);
}

TEST(GlobalImage, StretchedOrTiled) {
    QImage tile(4, 2, QImage::Format_RGB32);
    tile.fill(Qt::red);
    tile.setPixel(0, 0, qRgb(0, 0, 255));  // marks where each copy starts
    QImage canvas(20, 10, QImage::Format_RGB32);
    // Tiles are not cut at the edge of the rectangle. Downwards the copies start at y = 1, 3 and
    // 5, and the last one ends exactly on the bottom row, 6, so (2,7) stays white. Stretching 4 x
    // 2 to 20 x 10 enlarges each pixel five times, which leaves (10,5) well outside the blue
    // corner.
    struct Case { bool stretch; QRect rect; std::vector<QPoint> blue; std::vector<QPoint> red; std::vector<QPoint> white; } cases[] = {
        // Tiled: copies at x = 1, 5, 9; the last reaches past the rectangle's right edge (11).
        {false, QRect(1, 1, 10, 6), {{1, 1}, {5, 1}, {9, 1}}, {{2, 6}, {12, 1}}, {{13, 1}, {0, 0}, {2, 7}}},
        // Stretched: the whole image fills the rectangle.
        {true, QRect(0, 0, 20, 10), {{0, 0}}, {{19, 9}, {10, 5}}, {}},
    };
    for (const auto& c : cases) {
        canvas.fill(Qt::white);
        {
            // The painter lives in its own block so that painting has ended before the pixels are
            // read.
            QPainter painter(&canvas);
            DrawImageInRect(&painter, c.rect, c.stretch, &tile);
        }
        for (QPoint p : c.blue) EXPECT_EQ(canvas.pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
        for (QPoint p : c.red) EXPECT_EQ(canvas.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
        for (QPoint p : c.white) EXPECT_EQ(canvas.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
    QPainter painter(&canvas);
    DrawImageInRect(&painter, QRect(0, 0, 5, 5), false, nullptr);  // nothing, no hang
    const QImage empty;
    // An empty image has zero width and height, so a tiling loop that steps by its size would
    // never advance.
    DrawImageInRect(&painter, QRect(0, 0, 5, 5), false, &empty);
    DrawImageInRect(nullptr, QRect(0, 0, 5, 5), true, &tile);
}
