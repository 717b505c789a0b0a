/*
 * Drives the change-password dialog by keystrokes and checks three results: the message shown, the
 * user's row in the database and the restart steps it triggers. The fixture stores one user and
 * makes that name the logged-in one, then replaces the shell hooks with recorders that append to a
 * shared list. An empty list therefore means the program was left running. Database triggers stand
 * in for a failing or vanished row, so the dialog's own update meets the trouble after its checks
 * have passed.
 */
#include "ShellDialogFixture.h"
#include "shell/dialogs/TChangePswDlg.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// Return in the confirmation field submits the dialog. Clearing comes first because the refusal
// test sends several cases through one dialog.
void fill(TChangePswDlg& dlg, const QString& oldPassword, const QString& newPassword, const QString& confirm) {
    for (QLineEdit* e : {dlg.oldPasswordEdit(), dlg.newPasswordEdit(), dlg.confirmEdit()}) e->clear();
    TypeText(dlg.oldPasswordEdit(), oldPassword);
    TypeText(dlg.newPasswordEdit(), newPassword);
    TypeText(dlg.confirmEdit(), confirm);
    QTest::keyClick(dlg.confirmEdit(), Qt::Key_Return);
}
}  // namespace

class ChangePswTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        // Stored with the login remembered, so a later "0" in RememberPwd shows that the change
        // reset it.
        userId = AddUser(QStringLiteral("guard"), QStringLiteral("Old1"), /*remember*/ true);
        CurrentUser().name = QStringLiteral("guard");
        ShellHooks& hooks = GetShellHooks();
        hooks.closeMainWindowWithoutConfirm = [this] { steps << "close"; };
        // Returning true reports a successful start to the dialog.
        hooks.startNewInstance = [this] { steps << "start"; return true; };
        hooks.skipSettingsSaveAtExit = [this] { steps << "nosave"; };
    }
    int userId = -1;
    QStringList steps;
};

TEST_F(ChangePswTest, RefusalsLeaveThePasswordAndTheProgramAlone) {
    TChangePswDlg dlg;
    dlg.Initialise();
    dlg.show();
    struct Case { const char* oldPassword; const char* newPassword; const char* confirm; int message; };
    // Each row breaks a later rule than those before it. The last has all fields filled and the
    // new password confirmed, so only the old password's case can cause the refusal.
    const Case cases[] = {
        {"", "", "", 11030},             // only the first rule speaks
        {"Old1", "", "", 11031},
        {"Old1", "New1", "", 10008},     // an empty confirmation differs
        {"Old1", "New1", "new1", 10008},
        {"old1", "New1", "New1", 10012}, // the old password is case-sensitive
    };
    for (const Case& c : cases) {
        fill(dlg, QString::fromUtf8(c.oldPassword), QString::fromUtf8(c.newPassword), QString::fromUtf8(c.confirm));
        EXPECT_EQ(TakeMessage(), Text(c.message)) << c.oldPassword << "/" << c.newPassword << "/" << c.confirm;
    }
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(PasswordHash::Verify(Field(userId, "UserPsw"), QStringLiteral("Old1")), PasswordHash::Check::Right);
}

TEST_F(ChangePswTest, ChangeStoresTheNewPasswordForgetsTheLoginAndRestarts) {
    TChangePswDlg dlg;
    dlg.Initialise();
    dlg.show();
    // The quote and the space must reach the stored hash unchanged; a quote pasted into SQL text
    // would end the literal early.
    fill(dlg, QStringLiteral("Old1"), QStringLiteral("N'ew 1"), QStringLiteral("N'ew 1"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, Text(11032));
    EXPECT_EQ(messages[0].caption, Text(10292));
    EXPECT_EQ(PasswordHash::Verify(Field(userId, "UserPsw"), QStringLiteral("N'ew 1")), PasswordHash::Check::Right);
    EXPECT_EQ(Field(userId, "RememberPwd"), QStringLiteral("0"));
    // Comparing the whole list checks the order and that each step ran once.
    EXPECT_EQ(steps, (QStringList{"close", "start", "nosave"}));
}

TEST_F(ChangePswTest, FailedUpdateSaysSoAndDoesNotRestart) {
    // The trigger aborts only updates, so reading the row and checking the old password still
    // work.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral(
        "create trigger keep_password before update on UserList begin select raise(abort, 'read-only'); end")));
    TChangePswDlg dlg;
    dlg.Initialise();
    dlg.show();
    fill(dlg, QStringLiteral("Old1"), QStringLiteral("New1"), QStringLiteral("New1"));
    EXPECT_FALSE(dbErrors.isEmpty());
    EXPECT_TRUE(messages.empty());  // no "changed" notice
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ChangePswTest, UnknownLoggedInNameChangesNoRow) {
    // Differs from the stored "guard" in case only. The correct old password is then refused with
    // the same message as a wrong one.
    CurrentUser().name = QStringLiteral("Guard");
    TChangePswDlg dlg;
    dlg.Initialise();
    dlg.show();
    fill(dlg, QStringLiteral("Old1"), QStringLiteral("New1"), QStringLiteral("New1"));
    EXPECT_EQ(TakeMessage(), Text(10012));
    EXPECT_TRUE(steps.isEmpty());
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(ChangePswTest, AUserRemovedMeanwhileIsToldInTheOperatorsLanguage) {
    // Another client removes the user while the dialog is open: the update changes no row.
    SetUiLanguage(11);  // German
    TChangePswDlg dlg;
    dlg.Initialise();
    dlg.show();
    // In SQLite, raise(ignore) abandons the row's update without an error, so the statement
    // succeeds with no row changed.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("create trigger gone_on_update before update on UserList "
                                          "begin delete from UserList where UserID = old.UserID; "
                                          "select raise(ignore); end")));
    fill(dlg, QStringLiteral("Old1"), QStringLiteral("New1"), QStringLiteral("New1"));
    // Set back before the assertions, since a failing ASSERT returns at once and would leave
    // German on for later tests.
    SetUiLanguage(1);
    ASSERT_EQ(dbErrors.size(), 1);
    EXPECT_EQ(dbErrors[0], QStringLiteral("Die Zeile des Benutzers steht nicht mehr in der Benutzerliste."));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
}
