/*
 * Checks the message box from its button arithmetic up to the ways it is shown.
 * LayoutMessageBoxButtons is tested on bare rectangles, MyMessageBoxDialog is built without being
 * shown and its buttons clicked directly, and MyMessageBox is driven through its answer function,
 * from a worker thread and without waiting. The UI language and the answer function are state
 * shared by the whole process, so a test that changes one puts it back before it ends. The last
 * two tests look for their box among the application's top-level widgets, so a box left open by
 * one would be seen by the next.
 */
#include "foundation/MyMessageBox.h"
#include "foundation/MyMessageBoxDialog.h"
#include "foundation/MyMessageBoxLayout.h"
#include "foundation/TextIdScan.h"
#include "foundation/TextTable.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <thread>

// Visible buttons are centred in the width with 30 pixels between them: two of 66 give (392 - 30 -
// 132) / 2 = 115 and 115 + 66 + 30 = 211, three start at 67 and go on in steps of 96. Hidden
// buttons keep their template place.
TEST(MyMessageBox, ButtonLayoutPerType) {
    const QRect first(92, 74, 66, 20), second(192, 74, 66, 20), third(282, 74, 66, 20);
    const int width = 392;
    struct Case {
        unsigned type;
        int firstLeft, secondLeft, thirdLeft;
        bool secondVisible, thirdVisible;
        int firstText, secondText, thirdText;
    };
    const Case cases[] = {
        {0, (392 - 66) / 2, 192, 282, false, false, 10293, 10294, 10291},
        {1, (392 - 30 - 132) / 2, 115 + 66 + 30, 282, true, false, 10293, 10294, 10291},
        {4, 115, 211, 282, true, false, 10290, 10291, 10291},
        {3, (392 - 60 - 198) / 2, 67 + 2 * 96, 67 + 96, true, true, 10290, 10294, 10291},
        {2, 92, 192, 282, true, false, 10293, 10294, 10291},  // unknown: the template's places
    };
    for (const Case& c : cases) {
        const MessageBoxButtons b = LayoutMessageBoxButtons(c.type, width, first, second, third);
        EXPECT_EQ(b.first.left(), c.firstLeft) << c.type;
        EXPECT_EQ(b.second.left(), c.secondLeft) << c.type;
        EXPECT_EQ(b.third.left(), c.thirdLeft) << c.type;
        EXPECT_EQ(b.first.top(), 74);
        EXPECT_EQ(b.second.size(), second.size());
        EXPECT_EQ(b.secondVisible, c.secondVisible) << c.type;
        EXPECT_EQ(b.thirdVisible, c.thirdVisible) << c.type;
        EXPECT_EQ(b.firstText, c.firstText) << c.type;
        EXPECT_EQ(b.secondText, c.secondText) << c.type;
        EXPECT_EQ(b.thirdText, c.thirdText) << c.type;
    }
    // Yes-No-Cancel: the third button stands between the first and the second, on the second's row.
    const MessageBoxButtons b = LayoutMessageBoxButtons(3, width, first, QRect(192, 80, 70, 22), third);
    // The third takes its top and size from the second, but its left edge is still 67 + 96 = 163,
    // so the second's width of 70 does not enter the spacing.
    EXPECT_EQ(b.third, QRect(67 + 96, 80, 70, 22));
}

TEST(MyMessageBox, DialogShowsTranslatedButtonsAndAnswers) {
    LoadShippedTextTables();
    const int savedLanguage = GetUiLanguage();
    SetUiLanguage(11);  // German
    struct Case {
        unsigned type;
        QString first, second, third;
        bool secondVisible, thirdVisible;
    };
    const Case cases[] = {
        {MB_OK, "OK", "Abbrechen", "Nein", false, false},
        {MB_OKCANCEL, "OK", "Abbrechen", "Nein", true, false},
        {MB_YESNO, "Ja", "Nein", "Nein", true, false},
        {MB_YESNOCANCEL, "Ja", "Abbrechen", "Nein", true, true},
    };
    for (const Case& c : cases) {
        MyMessageBoxDialog dialog(QStringLiteral("Delete?"), QStringLiteral("Question"), c.type);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Question"));
        EXPECT_EQ(dialog.messageLabel()->text(), QStringLiteral("Delete?"));
        EXPECT_EQ(dialog.firstButton()->text(), c.first);
        EXPECT_EQ(dialog.secondButton()->text(), c.second);
        EXPECT_EQ(dialog.thirdButton()->text(), c.third);
        // The dialog is not shown here, so isVisible would be false for both buttons; isHidden
        // tells whether a button was hidden explicitly.
        EXPECT_EQ(!dialog.secondButton()->isHidden(), c.secondVisible);
        EXPECT_EQ(!dialog.thirdButton()->isHidden(), c.thirdVisible);
    }
    SetUiLanguage(savedLanguage);

    struct Click {
        unsigned type;
        int button;  // 1 first, 2 second, 3 third, 0 Escape
        int result;
    };
    // The result belongs to the button's position, not to its label: with MB_YESNO the second
    // button reads No yet answers IDCANCEL, while IDNO comes from the third button of
    // Yes-No-Cancel.
    const Click clicks[] = {
        {MB_OK, 1, IDOK}, {MB_YESNO, 2, IDCANCEL}, {MB_YESNOCANCEL, 3, IDNO},
        {MB_YESNOCANCEL, 2, IDCANCEL}, {MB_YESNOCANCEL, 0, IDCANCEL},
    };
    for (const Click& c : clicks) {
        MyMessageBoxDialog dialog(QStringLiteral("m"), QStringLiteral("c"), c.type);
        // Slot 0 stays empty so that the numbers in Click serve as indexes; 0 goes through reject,
        // which is where QDialog sends the Escape key.
        QPushButton* buttons[] = {nullptr, dialog.firstButton(), dialog.secondButton(), dialog.thirdButton()};
        if (c.button)
            buttons[c.button]->click();
        else
            dialog.reject();
        EXPECT_EQ(dialog.result(), c.result) << c.type << " " << c.button;
    }
}

// A long message (a start-up notice naming a file and what to do) makes the box taller, never
// wider, so all of it shows; the OK button stays below it. A short one keeps the designed size.
TEST(MyMessageBox, ALongMessageMakesTheBoxTallerAndShowsWhole) {
    const QString longText = QStringLiteral(
        "The shortcut key file /opt/vantrel/program/key cannot be read (477 bytes, End tag 'ShortKeyElem' at "
        "offset 462 does not match start tag 'FullScreen' at offset 56). It was renamed to "
        "/opt/vantrel/program/key_2026-12-15_230240, and the program runs without shortcut keys. Correct that "
        "file and rename it back to key, then start the program again.");
    MyMessageBoxDialog shortBox(QStringLiteral("Saved."), QStringLiteral("c"), MB_OK);
    MyMessageBoxDialog longBox(longText, QStringLiteral("c"), MB_OK);
    EXPECT_EQ(longBox.width(), shortBox.width());
    EXPECT_GT(longBox.height(), shortBox.height());
    const QLabel* label = longBox.messageLabel();
    // heightForWidth gives the height the wrapped text needs at the label's real width, so a cut
    // last line would fail here.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    EXPECT_GE(longBox.firstButton()->geometry().top(), label->geometry().bottom());
    EXPECT_LE(longBox.firstButton()->geometry().bottom(), longBox.height());
    // Pins the short box to the template's client size plus 2 by 29, so a change to either has to
    // be made here too.
    EXPECT_EQ(shortBox.size(), GetMessageBoxTemplate().client + QSize(2, 29));
}

// Without its words (no text table could be read, as when the program tells that very fault)
// the box still labels its buttons, in English.
TEST(MyMessageBox, ButtonsWithoutATableSayTheirEnglishWord) {
    const int savedLanguage = GetUiLanguage();
    SetUiLanguage(99);  // no column of any table: every text reads empty
    const struct {
        unsigned type;
        QString first, second, third;
    } cases[] = {
        {MB_OK, "OK", "Cancel", "No"},
        {MB_YESNOCANCEL, "Yes", "Cancel", "No"},
    };
    for (const auto& c : cases) {
        MyMessageBoxDialog dialog(QStringLiteral("The text table is missing"), QStringLiteral("Vantrel"), c.type);
        EXPECT_EQ(dialog.firstButton()->text(), c.first) << c.type;
        EXPECT_EQ(dialog.secondButton()->text(), c.second) << c.type;
        EXPECT_EQ(dialog.thirdButton()->text(), c.third) << c.type;
    }
    SetUiLanguage(savedLanguage);
    EXPECT_EQ(MessageBoxButtonLabel(10293, QStringLiteral("Tamam")), QStringLiteral("Tamam"));  // the table's word first
}

TEST(MyMessageBox, AnswerFunctionAnswersWithoutShowing) {
    QString seenMessage, seenCaption;
    unsigned seenType = 99;
    // The lambda holds references to this test's locals, so it must be cleared before they go out
    // of scope. The checks up to there are EXPECT, since a failing ASSERT would return early and
    // leave it installed.
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString& caption, unsigned type) {
        seenMessage = message;
        seenCaption = caption;
        seenType = type;
        return IDNO;
    });
    MyMessageBox box(QStringLiteral("Save?"), QStringLiteral("Notice"), MB_YESNOCANCEL);
    EXPECT_EQ(box.DoModal(), IDNO);
    EXPECT_EQ(seenMessage, QStringLiteral("Save?"));
    EXPECT_EQ(seenCaption, QStringLiteral("Notice"));
    EXPECT_EQ(seenType, MB_YESNOCANCEL);
    MyMessageBox::SetAnswerFunction({});
}

// A worker thread never waits for the operator: the box is handed to the UI thread.
TEST(MyMessageBox, WorkerThreadHandsTheBoxToTheUiThread) {
    int okResult = 0, questionResult = 0;
    std::thread worker([&] {
        okResult = MyMessageBox(QStringLiteral("Database error"), QStringLiteral("Error")).DoModal();
        questionResult = MyMessageBox(QStringLiteral("dropped"), QStringLiteral("Error"), MB_YESNO).DoModal();
    });
    // This thread handles no events while it joins, so a DoModal that waited for the UI thread
    // would hang here. Both results are given without an operator: IDOK for the notice, IDCANCEL
    // for the question.
    worker.join();
    EXPECT_EQ(okResult, IDOK);
    EXPECT_EQ(questionResult, IDCANCEL);

    // The box handed over by the worker appears once this thread handles its events.
    QCoreApplication::processEvents();
    std::vector<MyMessageBoxDialog*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<MyMessageBoxDialog*>(w); d && d->isVisible()) shown.push_back(d);
    ASSERT_EQ(shown.size(), 1u);  // one at a time; the second was dropped
    EXPECT_EQ(shown[0]->messageLabel()->text(), QStringLiteral("Database error"));
    shown[0]->firstButton()->click();
    // processEvents leaves deferred deletions alone outside a running event loop, so they are sent
    // by hand; the closed box would otherwise live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A notice that need not hold the operator up shows and returns at once, and leaves the window
// under it taking clicks (no modal box); its OK closes and frees it.
TEST(MyMessageBox, ANoticeShownWithoutWaitingBlocksNoWindow) {
    QWidget owner;
    owner.show();
    MyMessageBox(QStringLiteral("Edit mode is off"), QStringLiteral("Notice"), MB_OK, &owner).ShowWithoutWaiting();
    MyMessageBoxDialog* shown = nullptr;
    // No events are handled between the call and this search, so the box must already be visible
    // when ShowWithoutWaiting returns.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<MyMessageBoxDialog*>(w); d && d->isVisible()) shown = d;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->messageLabel()->text(), QStringLiteral("Edit mode is off"));
    EXPECT_FALSE(shown->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // QPointer turns null when the object is destroyed, where the plain pointer would be left
    // dangling.
    QPointer<MyMessageBoxDialog> box(shown);
    shown->firstButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}
