/*
 * Types into the exit password dialog with simulated keys and checks what it shows, when it closes
 * and with which result. The fixture adds one user and makes it the current one; each test then
 * builds its own dialog. Title and lock mode are set before Initialise, and show comes last,
 * because the checks on visibility need a shown window.
 */
#include "ShellDialogFixture.h"
#include "Style/CColorStatic.h"
#include "shell/dialogs/TExitSoftDlg.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

class ExitSoftTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        AddUser(QStringLiteral("guard"), QStringLiteral("Pw1"));
        CurrentUser().name = QStringLiteral("guard");
    }
    // Clearing first drops whatever an earlier try left, so Return submits exactly the given text;
    // an empty password submits an empty field.
    void typePassword(TExitSoftDlg& dlg, const QString& password) {
        dlg.passwordEdit()->clear();
        TypeText(dlg.passwordEdit(), password);
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
    }
};

TEST_F(ExitSoftTest, WrongAndEmptyPasswordsShowInTheRedLabelUntilTheRightOne) {
    TExitSoftDlg dlg;
    dlg.SetTitle(Text(10446));
    dlg.Initialise();
    dlg.show();
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("guard"));
    EXPECT_FALSE(dlg.nameEdit()->isEnabled());
    EXPECT_EQ(dlg.errorLabel()->TextColor(), QColor(255, 0, 0));
    // The band at the top says what is asked.
    bool titled = false;
    for (const CColorStatic* label : dlg.findChildren<CColorStatic*>())
        titled = titled || (label->isVisible() && label->text() == Text(10446));
    EXPECT_TRUE(titled) << "the title band is empty";
    struct Case { const char* password; int error; };
    // "pw1" differs from the stored "Pw1" in case alone and must still count as wrong. One dialog
    // takes all three tries and then the right password, so a failed try has to leave it usable.
    for (const Case& c : {Case{"", 10010}, Case{"pw1", 10012}, Case{"Pw2", 10012}}) {
        typePassword(dlg, QString::fromUtf8(c.password));
        EXPECT_EQ(dlg.errorLabel()->text(), Text(c.error)) << c.password;
        EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty()) << "the wrong password stayed in the field";
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_TRUE(messages.empty());  // never a message box
    typePassword(dlg, QStringLiteral("Pw1"));
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST_F(ExitSoftTest, ExitModeCancelsLockModeRefusesEscapeCancelAndClose) {
    {
        TExitSoftDlg dlg;
        dlg.Initialise();
        dlg.show();
        EXPECT_TRUE(dlg.cancelButton()->isEnabled());
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    TExitSoftDlg lock;
    lock.SetLockMode(true);
    lock.SetTitle(Text(10248));
    lock.Initialise();
    lock.show();
    EXPECT_FALSE(lock.cancelButton()->isEnabled());
    QTest::keyClick(lock.passwordEdit(), Qt::Key_Escape);
    EXPECT_TRUE(lock.isVisible());
    // QWidget::close returns false when the close event is ignored, so this covers the window's
    // own close besides Escape and the button.
    EXPECT_FALSE(lock.close());
    EXPECT_TRUE(lock.isVisible());
    typePassword(lock, QStringLiteral("Pw1"));
    EXPECT_EQ(lock.result(), IDOK);
}

TEST_F(ExitSoftTest, CornersStayRoundAtAnySize) {
    TExitSoftDlg dlg;
    dlg.Initialise();
    dlg.show();
    for (QSize size : {QSize(578, 365), QSize(300, 200)}) {
        dlg.resize(size);
        EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
        EXPECT_FALSE(dlg.mask().contains(QPoint(size.width() - 1, size.height() - 1)));
        // The middle of the bottom edge must lie inside the mask; an empty mask would pass the two
        // corner checks alone.
        EXPECT_TRUE(dlg.mask().contains(QPoint(size.width() / 2, size.height() - 1)));
    }
}

TEST_F(ExitSoftTest, EmptyUserListKeepsTheDialogOpenQuietly) {
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from UserList")));
    TExitSoftDlg dlg;
    dlg.Initialise();
    dlg.show();
    // This password matched before the delete; now there is no row to compare it with.
    typePassword(dlg, QStringLiteral("Pw1"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.errorLabel()->text().isEmpty());
}
