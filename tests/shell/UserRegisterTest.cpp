/*
 * Drives CUserRegister as a user would, typing into its three fields and then clicking or pressing
 * a key, and compares the outcome with three records: the messages shown, the rows in UserList and
 * CurrentUser(). The cases cover refused input, a successful first registration, a database
 * failure and leaving without registering. Each test calls Initialise() and show() before it types
 * anything.
 */
#include "ShellDialogFixture.h"
#include "Style/CColorStatic.h"
#include "shell/dialogs/CUserRegister.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// Empties all three fields before typing, so a dialog reused for several cases holds only the
// texts of the current one.
void fill(CUserRegister& dlg, const QString& name, const QString& password, const QString& confirm) {
    for (QLineEdit* e : {dlg.nameEdit(), dlg.passwordEdit(), dlg.confirmEdit()}) e->clear();
    TypeText(dlg.nameEdit(), name);
    TypeText(dlg.passwordEdit(), password);
    TypeText(dlg.confirmEdit(), confirm);
}
int userCount() { return GetRecordCount(QStringLiteral("select * from UserList")); }
}  // namespace

// Several rows break two rules at once, and the expected message shows which is checked first. An
// empty password with "x" as confirmation gives 10010, not the mismatch 10074. With "abc" against
// "ab_c" the result is 10074, so the character rule looks at the password and not at the
// confirmation.
TEST_F(ShellDialogTest, RegistrationRefusesInTheOrderOfItsRules) {
    CUserRegister dlg;
    dlg.Initialise();
    dlg.show();
    // message holds finished text because one row joins two strings; caption stays an id and goes
    // through Text() when compared.
    struct Case { const char* name; const char* password; const char* confirm; QString message; int caption; };
    const Case cases[] = {
        {"", "", "", Text(10009), 10122},                          // name first, even with no password
        {"boss", "", "x", Text(10010), 10122},
        {"boss", "abc", "", Text(10010), 10122},
        {"bo'ss", "abc", "abc", Text(10544) + Text(10701), 10292},  // forbidden character in the name
        {"boss", "ab c", "abc", Text(10007), 10122},                // space: before the comparison
        {"boss", "ab_c", "ab_c", Text(10007), 10122},
        {"boss", "abé", "abé", Text(10007), 10122},
        {"boss", "abc", "ab_c", Text(10074), 10122},
        {"boss", "abc1", "abC1", Text(10008), 10122},               // case-sensitive comparison
    };
    // The password rule is in view before anything is typed, under the password fields.
    EXPECT_TRUE(dlg.passwordRule()->isVisible());
    EXPECT_EQ(dlg.passwordRule()->text(), Text(12461));
    EXPECT_GT(dlg.passwordRule()->geometry().top(), dlg.confirmEdit()->geometry().bottom());
    EXPECT_TRUE(dlg.rect().contains(dlg.passwordRule()->geometry()));
    for (const Case& c : cases) {
        // fromUtf8 matters for the "abé" row, whose last letter takes more than one byte.
        fill(dlg, QString::fromUtf8(c.name), QString::fromUtf8(c.password), QString::fromUtf8(c.confirm));
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        // Stops the test here if no message came, since the next line indexes messages[0].
        ASSERT_EQ(messages.size(), 1u) << c.name << "/" << c.password;
        EXPECT_EQ(messages[0].message, c.message) << c.name << "/" << c.password << "/" << c.confirm;
        EXPECT_EQ(messages[0].caption, Text(c.caption));
        // Without this the next case would find two messages and fail the size check.
        messages.clear();
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(userCount(), 0);
}

TEST_F(ShellDialogTest, RegistrationStoresTheFirstUserWithEveryRightAndLogsIn) {
    CUserRegister dlg;
    dlg.Initialise();
    dlg.show();
    // Eleven letters are typed, one more than the field keeps.
    fill(dlg, QStringLiteral("abcdefghijk"), QStringLiteral("Pass1"), QStringLiteral("Pass1"));
    EXPECT_EQ(dlg.nameEdit()->text(), QStringLiteral("abcdefghij"));  // no eleventh character
    QTest::keyClick(dlg.confirmEdit(), Qt::Key_Return);
    ASSERT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(userCount(), 1);
    // The id comes from the logged-in user and then selects the row to read, so the Field checks
    // also prove that login and stored row belong together.
    const int id = CurrentUser().userId;
    EXPECT_GT(id, 0);
    EXPECT_EQ(CurrentUser().name, QStringLiteral("abcdefghij"));
    // 0x7FFF is 32767, fifteen set bits, the same number the UserRight column must hold as text.
    EXPECT_EQ(CurrentUser().userRight, 0x7FFFu);
    EXPECT_EQ(CurrentUser().userLevel, 1);
    EXPECT_EQ(Field(id, "UserRight"), QStringLiteral("32767"));
    EXPECT_EQ(Field(id, "RememberPwd"), QStringLiteral("0"));
    EXPECT_EQ(Field(id, "DefaultUser"), QStringLiteral("1"));
    EXPECT_EQ(Field(id, "UserLevel"), QStringLiteral("1"));
    EXPECT_EQ(PasswordHash::Verify(Field(id, "UserPsw"), QStringLiteral("Pass1")), PasswordHash::Check::Right);
}

TEST_F(ShellDialogTest, FailedInsertKeepsRegistrationOpenAndLogsNobodyIn) {
    // With the table gone the insert fails although the input is valid, so the refusal can only
    // come from the database.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("drop table UserList")));
    CUserRegister dlg;
    dlg.Initialise();
    dlg.show();
    fill(dlg, QStringLiteral("boss"), QStringLiteral("Pass1"), QStringLiteral("Pass1"));
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    EXPECT_FALSE(dbErrors.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_EQ(CurrentUser().userId, -1);
    EXPECT_TRUE(CurrentUser().name.isEmpty());
}

TEST_F(ShellDialogTest, RegistrationCancelAndEscapeWriteNothing) {
    for (bool escape : {false, true}) {
        CUserRegister dlg;
        dlg.Initialise();
        dlg.show();
        // The input would pass every rule, so the zero rows at the end are due to cancelling and
        // not to a refusal.
        fill(dlg, QStringLiteral("boss"), QStringLiteral("Pass1"), QStringLiteral("Pass1"));
        if (escape) QTest::keyClick(dlg.nameEdit(), Qt::Key_Escape);
        else QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    EXPECT_EQ(userCount(), 0);
}
