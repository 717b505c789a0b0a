// The operations section of the right accordion: its bands, what a click runs under each
// "playback" switch of "Lan.ini", the log right, and its height from the skin's layout file.
#include "common/TempDir.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "shell/dialogs/LoginSession.h"
#include "Style/PaintedCaption.h"
#include "shell/frame/SectionPainting.h"
#include "shell/frame/TRightViewDlg.h"
#include "shell/frame/SettingManagerBands.h"
#include "shell/frame/TMenuToolDlg.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace MenuTool;

namespace {

// Makes the parent folder first, since QFile::open creates no directories. WriteOnly truncates, so
// a second call replaces the earlier text. A failed open is fatal only to this helper: the test is
// marked failed but its caller runs on.
void WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A program folder with the "Lan.ini" and layout file a test writes; opened windows are noted.
class MenuToolTest : public ::testing::Test {
protected:
    // The order matters: the text table file is put into the new program folder before Load, and
    // the language is chosen before a test asks GetLangText for a string.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"), programDir.file("LanTable.xml")));
        g_UiTextTable.Load();
        SetUiLanguage(1);
        WriteFile(programDir.file("Skin/vista/menutool_config.ini"), "[SCREEN]\nMaxWindow_Size=220,168\nMinWindow_Size=220,38\n");
        // Answers each message box with IDOK, so no window waits for a user, and notes it as
        // "message|caption" for the tests to compare.
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString& caption, unsigned) {
            messages << message + "|" + caption;
            return IDOK;
        });
        CurrentUser() = LoggedInUser();
        // Sets the fifteen lowest right bits. A test takes one right away by masking out its bit.
        CurrentUser().userRight = 0x7FFF;
        MenuToolHooks& hooks = GetMenuToolHooks();
        hooks.runLogQuery = [this] { opened << "log"; };
        hooks.showAbout = [this] { opened << "about"; };
        hooks.runRemotePlayback = [this](const RemotePlaybackRequest& r) {
            opened << "playback";
            playback = r;
        };
        // The language index here is 2 while the UI language above is 1, so a request that carries
        // 1049 shows that the index came from this hook.
        hooks.playbackSettings = [] {
            return PlaybackSettings{2, QStringLiteral("/pic"), QStringLiteral("/cut"), QStringLiteral("/down")};
        };
    }
    // The hooks and the answer function are global and capture this fixture, so they must be
    // cleared before it is destroyed; otherwise a later test could call into a dead object.
    void TearDown() override {
        ResetMenuToolHooks();
        MyMessageBox::SetAnswerFunction({});
        CurrentUser() = LoggedInUser();
    }
    // The value goes in unchecked, so a test can also write one that is no number. Tests call this
    // before they create the section.
    void WriteSwitch(const char* value) {
        WriteFile(programDir.file("Lan.ini"), QByteArray("[language]\nplayback=") + value + "\nshowptz=1\n");
    }

    TempProgramDir programDir;
    QStringList opened;
    QStringList messages;
    RemotePlaybackRequest playback;
};

}  // namespace

// Tests the first and last pixel of the bands: 0-38 is the header, 39 and 40 are a gap, then
// 41-67, 68-93, 94-120 and 121-147 follow without gaps. From 148 on there is no row.
TEST(MenuToolBands, RowOfEachBandForHoverAndClick) {
    const std::pair<int, int> cases[] = {{0, 0},   {38, 0},  {39, kNoRow}, {40, kNoRow}, {41, 1},    {67, 1},
                                         {68, 2},  {93, 2},  {94, 3},      {120, 3},     {121, 4},   {147, 4},
                                         {148, kNoRow}, {400, kNoRow}};
    for (const auto& [y, row] : cases) EXPECT_EQ(RowAt(y), row) << y;
}

// "About" stands in row 2 under switch 0 and in row 3 under the others. Only switch 2 gives row 2
// an action there; an unknown number such as 7 acts like 1.
TEST(MenuToolBands, ClickActionsUnderEachSwitch) {
    using A = Action;
    struct Case {
        int playbackSwitch;
        A rows[5];
    } cases[] = {
        {0, {A::ToggleSection, A::LogQuery, A::About, A::None, A::None}},
        {1, {A::ToggleSection, A::LogQuery, A::None, A::About, A::None}},
        {2, {A::ToggleSection, A::LogQuery, A::RemotePlayback, A::About, A::None}},
        {7, {A::ToggleSection, A::LogQuery, A::None, A::About, A::None}},
    };
    for (const Case& c : cases)
        for (int row = 0; row < 5; ++row) EXPECT_EQ(ClickAction(row, c.playbackSwitch), c.rows[row]) << c.playbackSwitch << row;
    EXPECT_EQ(ClickAction(kNoRow, 2), A::None);

    ASSERT_EQ(RowLabels(0).size(), 2u);
    EXPECT_EQ(RowLabels(0)[1].text, 10002);
    // The header has no entry among the labels, so index 1 belongs to row 2. Its top, 70, lies in
    // that row's band of 68-93; under switch 2 the third label's top, 98, lies in row 3's 94-120.
    EXPECT_EQ(RowLabels(0)[1].band.top(), 70);
    ASSERT_EQ(RowLabels(2).size(), 3u);
    EXPECT_EQ(RowLabels(2)[1].text, 11210);
    EXPECT_EQ(RowLabels(2)[2].band.top(), 98);
    // The bar starts 4 pixels in and ends at the section's right edge: 4 + 216 = 220.
    EXPECT_EQ(HoverBarRect(4, 220), QRect(4, 121, 216, 26));
}

TEST(MenuToolBands, LanguageIdsAndLayoutHeights) {
    // An index past the table (15) or below it (-1) falls back to 1033, the id of index 1.
    const std::pair<int, int> ids[] = {{0, 2052}, {1, 1033}, {2, 1049}, {7, 2070}, {14, 1065}, {15, 1033}, {-1, 1033}};
    for (const auto& [index, id] : ids) EXPECT_EQ(PlaybackLanguageId(index), id) << index;
    // The height is the number after the comma, with blanks around it allowed. A missing or
    // unreadable one gives 0.
    const std::pair<const char*, int> heights[] = {{"220,168", 168}, {"220", 0}, {"", 0}, {"220,abc", 0}, {" 220 , 90", 90}};
    for (const auto& [value, height] : heights) EXPECT_EQ(LayoutHeight(value), height) << value;
}

TEST_F(MenuToolTest, SwitchDecidesTheRowsAndWhatAClickOpens) {
    struct Case {
        const char* value;
        int playbackSwitch;
        QStringList clicks;  // rows 2, 3 and 4 clicked in turn
    } cases[] = {
        {"0", 0, {"about"}},
        {"1", 1, {"about"}},
        {"2", 2, {"playback", "about"}},
        {"nonsense", 0, {"about"}},
    };
    for (const Case& c : cases) {
        WriteSwitch(c.value);
        opened.clear();
        TMenuToolDlg section;
        section.OnInitDialog();
        EXPECT_EQ(section.PlaybackSwitch(), c.playbackSwitch) << c.value;
        // 80, 100 and 130 fall in rows 2, 3 and 4. Row 4 opens nothing under any switch, so "1"
        // yields just the "about" of row 3.
        for (int y : {80, 100, 130}) section.OnLButtonUp(y);
        EXPECT_EQ(opened, c.clicks) << c.value;
    }
    // Remote playback in Russian with the run's three folders and the live tree.
    EXPECT_EQ(playback.languageId, 1049);
    // The request dates from the "2" case; the "nonsense" case after it opens no playback and so
    // leaves it in place.
    EXPECT_EQ(playback.pictureFolder, "/pic");
    EXPECT_EQ(playback.clipFolder, "/cut");
    EXPECT_EQ(playback.downloadFolder, "/down");
    EXPECT_EQ(playback.unused, 5000);
}

// Remote playback opens for every user; its "Open file" plays this computer's files only for a
// user who may play local recordings.
TEST_F(MenuToolTest, RemotePlaybackOpensLocalFilesOnlyWithTheLocalPlaybackRight) {
    WriteSwitch("2");
    TMenuToolDlg section;
    section.OnInitDialog();
    // Both rounds use the same section, so the right must be looked up at the click and not kept
    // from OnInitDialog.
    for (const unsigned rights : {0x7FFFu, 0x7FFFu & ~TMenuToolDlg::kRightLocalPlayback}) {
        CurrentUser().userRight = rights;
        opened.clear();
        section.OnLButtonUp(80);
        EXPECT_EQ(opened, QStringList{"playback"}) << rights;
        EXPECT_EQ(playback.localFilesAllowed, (rights & TMenuToolDlg::kRightLocalPlayback) != 0) << rights;
    }
}

TEST_F(MenuToolTest, LogQueryNeedsItsRight) {
    WriteSwitch("0");
    TMenuToolDlg section;
    section.OnInitDialog();
    section.OnLButtonUp(50);
    EXPECT_EQ(opened, QStringList{"log"});
    EXPECT_TRUE(messages.isEmpty());
    CurrentUser().userRight = 0x7FFF & ~TMenuToolDlg::kRightLogQuery;
    // Without the right the click adds nothing to the opened windows and shows one message
    // instead.
    section.OnLButtonUp(50);
    EXPECT_EQ(opened, QStringList{"log"});
    EXPECT_EQ(messages, QStringList{GetLangText(10616) + "|" + GetLangText(10292)});
    // The gaps do nothing.
    section.OnLButtonUp(39);
    section.OnLButtonUp(40);
    section.OnLButtonUp(150);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MenuToolTest, HeaderTogglesAndHoverKeepsItsRowInTheGaps) {
    WriteSwitch("2");
    TMenuToolDlg section;
    section.OnInitDialog();
    EXPECT_EQ(section.ExpandedHeight(), 168);
    EXPECT_EQ(section.CollapsedHeight(), 38);
    int arranged = 0;
    QObject::connect(&section, &TMenuToolDlg::arrangeSections, [&](int number) {
        EXPECT_EQ(number, 10);
        ++arranged;
    });
    // 20 and 38 both lie in the header, 38 being its last pixel. Each click flips the state and
    // emits arrangeSections once, hence the count of 2.
    section.OnLButtonUp(20);
    EXPECT_TRUE(section.IsExpanded());
    section.OnLButtonUp(38);
    EXPECT_FALSE(section.IsExpanded());
    EXPECT_EQ(arranged, 2);

    section.OnMouseMove(50);
    EXPECT_EQ(section.HoverRow(), 1);
    // 40 is in the gap, where a click would do nothing; the hover keeps row 1 instead of clearing.
    // The same holds for 200, below the last band.
    section.OnMouseMove(40);
    EXPECT_EQ(section.HoverRow(), 1);
    section.OnMouseMove(130);  // no label stands there, the bar still follows
    EXPECT_EQ(section.HoverRow(), 4);
    section.OnMouseMove(200);
    EXPECT_EQ(section.HoverRow(), 4);
}

TEST_F(MenuToolTest, MissingLayoutFileGivesNoHeight) {
    QFile::remove(programDir.file("Skin/vista/menutool_config.ini"));
    TMenuToolDlg section;
    section.OnInitDialog();
    EXPECT_EQ(section.ExpandedHeight(), 0);
    EXPECT_EQ(section.PlaybackSwitch(), 0);  // no "Lan.ini" either
}

TEST_F(MenuToolTest, EveryRowLabelAndSectionHeaderOfTheAccordionFitsWholeInEveryLanguage) {
    // The sections paint their headers and the command sections their row labels themselves; a
    // longer translation is drawn smaller, and must then fit whole rather than be cut.
    struct Caption {
        int text;
        QFont font;
        int width;
    };
    // Switch 2 is used because it adds the playback label, giving three labels where switch 0 has
    // two.
    std::vector<Label> labels = MenuTool::RowLabels(2);
    for (const Label& label : SettingManager::RowLabels()) labels.push_back(label);
    std::vector<Caption> captions;
    for (const Label& label : labels) captions.push_back({label.text, SectionLabelFont(), label.band.width()});
    // The headers of the device, tour group, PTZ, configuration and operations sections.
    for (int header : {10920, 10767, 11219, 10991, 10998})
        captions.push_back({header, SectionHeaderFont(), SectionHeaderBox(TRightViewDlg::kSectionWidth).width()});
    QStringList cut;
    // Captions hold text ids, not strings, because GetLangText depends on the language set in each
    // round. Misfits are gathered so that one failure lists them all, and the language is then set
    // back to 1 for later tests.
    for (int language = 0; language < kLanguageCount; ++language) {
        SetUiLanguage(language);
        for (const Caption& caption : captions)
            if (FitCaption(caption.font, GetLangText(caption.text), caption.width).cut)
                cut << QStringLiteral("%1: %2").arg(language).arg(GetLangText(caption.text));
    }
    SetUiLanguage(1);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}
