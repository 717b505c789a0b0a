// The library's own image button, sortable list and message box.
#include "common/TempDir.h"
#include "foundation/MyMessageBox.h"
#include "playback/CPngButton.h"
#include "playback/CSortListCtrl.h"
#include "playback/MyMessageBox.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using namespace quaylet;

// Checks the playback widgets through their plain functions first and then through live objects:
// frame choice before a loaded button, button layout before a box that is really clicked. Two
// pieces of state outlive a single object, the sort direction shared by the lists and the message
// box's answer function, so the tests set the first before use and clear the second afterwards.
TEST(PlaybackPngButton, FrameFollowsTheStateAndTheStripGivesTheSize) {
    // Disabled wins over everything (3), then pressed or checked (2), then hover (1), and 0 is
    // left for a button at rest.
    const struct {
        bool enabled, pressed, checked, hover;
        int frame;
    } cases[] = {{true, false, false, false, 0}, {true, false, false, true, 1}, {true, true, false, false, 2},
                 {true, false, true, true, 2},   {false, false, true, false, 3}, {false, true, false, true, 3}};
    for (const auto& c : cases) EXPECT_EQ(PngButtonFrame(c.enabled, c.pressed, c.checked, c.hover), c.frame);

    TempDir dir;
    // Four frames lie side by side, so a 400 x 20 strip makes a 100 x 20 button; loading changes
    // the size and keeps the position.
    QImage strip(400, 20, QImage::Format_ARGB32);
    strip.fill(Qt::blue);
    ASSERT_TRUE(strip.save(dir.file("strip.png")));
    CPngButton button(nullptr, 1087);
    button.move(30, 40);
    ASSERT_TRUE(button.LoadImage(dir.file("strip.png")));
    EXPECT_EQ(button.geometry(), QRect(30, 40, 100, 20));
    EXPECT_FALSE(button.LoadImage(dir.file("missing.png")));  // no image, no crash
    button.SetCheckedLook(true);
    button.setEnabled(false);
    EXPECT_EQ(button.CurrentFrame(), 3);
}

TEST(PlaybackPngButton, VerticalCaptionBreaksAfterOneCharacterOrTwoInEnglish) {
    EXPECT_EQ(VerticalCaption(QString::fromUtf8("文件"), 2052), QString::fromUtf8("文\n件\n"));
    // Five letters break into pairs with the odd one last, and no line break follows it, unlike
    // the Chinese caption above.
    EXPECT_EQ(VerticalCaption(QStringLiteral("Files"), 1033), QStringLiteral("Fi\nle\ns"));
}

TEST(PlaybackSortList, OneDirectionForEveryListAndCodeUnitOrder) {
    // The direction is static, so it is set here to keep sorts done earlier in the process from
    // deciding the result.
    CSortListCtrl::SetNextSortAscending(true);
    CSortListCtrl files, finished;
    files.setColumnCount(2);
    finished.setColumnCount(1);
    for (const char* size : {"9.5 MB", "10.0 MB", "100 KB"}) {
        const int row = files.AddItem(files.GetItemCount(), QStringLiteral("f"));
        files.SetItemText(row, 1, QString::fromLatin1(size));
    }
    for (const char* name : {"b.avi", "a.avi", "B.avi"}) finished.AddItem(finished.GetItemCount(), QString::fromLatin1(name));
    files.SortByColumn(1);  // first sort of the library: ascending
    // Sizes compare as text, not as amounts: "10.0" comes before "100" because '.' is below '0',
    // and "9.5" comes last because '9' is above '1'.
    EXPECT_EQ(files.GetItemText(0, 1), QStringLiteral("10.0 MB"));
    EXPECT_EQ(files.GetItemText(1, 1), QStringLiteral("100 KB"));
    EXPECT_EQ(files.GetItemText(2, 1), QStringLiteral("9.5 MB"));
    EXPECT_EQ(files.GetItemData(0)->sortText, QStringLiteral("10.0 MB"));
    finished.SortByColumn(0);  // the next one, in another list: descending
    EXPECT_EQ(finished.GetItemText(0, 0), QStringLiteral("b.avi"));
    EXPECT_EQ(finished.GetItemText(2, 0), QStringLiteral("B.avi"));  // upper case sorts first in code units
    // Each sort flips the direction after using it, so two sorts bring it back to ascending.
    EXPECT_TRUE(CSortListCtrl::NextSortAscending());
}

TEST(PlaybackMessageBox, ButtonsStandByTypeAndAnswerWithTheirResults) {
    const QRect first(60, 78, 75, 23), second(165, 78, 75, 23);
    const BoxButtons ok = LayOutBoxButtons(kBoxOk, 300, first, second);
    EXPECT_FALSE(ok.second.visible);
    EXPECT_EQ(ok.first.rect.left(), (300 - 75) / 2);
    const BoxButtons okCancel = LayOutBoxButtons(kBoxOkCancel, 300, first, second);
    EXPECT_EQ(okCancel.first.rect.left(), (300 - 75 - 75 - 30) / 2);
    EXPECT_EQ(okCancel.second.rect.left(), okCancel.first.rect.left() + 75 + 30);
    EXPECT_EQ(okCancel.first.textCode, 100002);
    EXPECT_EQ(okCancel.second.textCode, 100003);
    const BoxButtons yesNo = LayOutBoxButtons(kBoxYesNo, 300, first, second);
    EXPECT_EQ(yesNo.first.textCode, 100005);
    EXPECT_EQ(yesNo.second.textCode, 100004);
    EXPECT_FALSE(yesNo.third.visible);
    const BoxButtons three = LayOutBoxButtons(kBoxYesNoCancel, 300, first, second);
    // x = (300 - 285) / 2 = 7. The third button takes the middle place at 112 and the second the
    // right one at 217, which ends at 292.
    const int x = (300 - 3 * (75 + 20)) / 2;
    EXPECT_EQ(three.first.rect.left(), x);
    EXPECT_TRUE(three.third.visible);
    EXPECT_EQ(three.third.rect.left(), x + 105);
    EXPECT_EQ(three.second.rect.left(), x + 210);
    // An unknown type leaves the first button where the caller put it.
    EXPECT_EQ(LayOutBoxButtons(9, 300, first, second).first.rect, first);

    // Clicked buttons end the box with 1, 2 and 7; the program's answer function answers for it.
    ThePlaybackLanguageTable().Load(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"));
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    const struct {
        unsigned type;
        int button;
        int result;
    } clicks[] = {{kBoxOk, 1, 1}, {kBoxOkCancel, 2, 2}, {kBoxYesNo, 2, 2}, {kBoxYesNoCancel, 5002, 7}, {kBoxYesNoCancel, 2, 2}};
    for (const auto& c : clicks) {
        quaylet::MyMessageBoxDialog box(QStringLiteral("Message"), QStringLiteral("Caption"), c.type, nullptr);
        box.show();
        box.grab().save(folder + QStringLiteral("playback_box_type%1.png").arg(c.type));
        // exec() blocks, so the click is queued beforehand and runs once the box's own event loop
        // starts.
        QTimer::singleShot(0, box.Button(c.button), &QPushButton::click);
        EXPECT_EQ(box.exec(), c.result) << c.type << " " << c.button;
    }
    ::MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned type) { return type == kBoxYesNo ? 2 : 1; });
    // The function answers 2 only for kBoxYesNo, so a 2 here also shows that the type reached it.
    EXPECT_EQ(quaylet::MyMessageBox(QStringLiteral("m"), QStringLiteral("c"), kBoxYesNo).DoModal(), 2);
    ::MyMessageBox::SetAnswerFunction(nullptr);
}
