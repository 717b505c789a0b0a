#include "ShellDialogFixture.h"
#include "common/ReadOnlyPath.h"
#include "platform/RegistryFile.h"
#include "shell/dialogs/CLoginDlg.h"
#include "shell/startup/CVantrelApp.h"

#include <optional>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
void typeLogin(CLoginDlg& dlg, const QString& name, const QString& password) {
    dlg.nameBox()->lineEdit()->clear();
    TypeText(dlg.nameBox()->lineEdit(), name);
    dlg.passwordEdit()->clear();
    TypeText(dlg.passwordEdit(), password);
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
}
}  // namespace

TEST_F(ShellDialogTest, LoginRefusesUntilNameAndPasswordMatchExactly) {
    AddUser(QStringLiteral("guard"), QStringLiteral("abc123"), false, false, /*clearText*/ true);
    AddUser(QStringLiteral("Guard"), QStringLiteral("Secret9"));
    CLoginDlg dlg;
    dlg.Initialise();
    dlg.show();
    struct Case { const char* name; const char* password; int message; };
    const Case refusals[] = {
        {"", "x", 10009},               // no name
        {"GUARD", "abc123", 10011},     // names are case-sensitive: neither user
        {"guard", "", 10010},           // no password
        {"guard", "ABC123", 10012},     // password case-sensitive
        {"Guard", "abc123", 10012},     // another user's password
    };
    for (const Case& c : refusals) {
        typeLogin(dlg, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(TakeMessage(), Text(c.message)) << c.name << "/" << c.password;
        EXPECT_TRUE(dlg.isVisible());
        // A wrong password does not stay in the field for the next try.
        if (c.message == 10012) EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty()) << c.name << "/" << c.password;
    }
    typeLogin(dlg, QStringLiteral("guard"), QStringLiteral("abc123"));
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(CurrentUser().name, QStringLiteral("guard"));
    EXPECT_EQ(CurrentUser().userId, 1);
    EXPECT_EQ(CurrentUser().userRight, 0x40Fu);
    EXPECT_EQ(CurrentUser().userLevel, 2);
    // The clear-text row was re-hashed on the way in; the next login still works with it.
    EXPECT_TRUE(PasswordHash::IsHash(Field(1, "UserPsw")));
    EXPECT_EQ(Field(1, "DefaultUser"), QStringLiteral("1"));
    EXPECT_EQ(Field(2, "DefaultUser"), QStringLiteral("0"));
}

// A row whose stored text is no hash of ours (empty, or a damaged hash) lets nobody in at the
// desktop, neither with the remembered-password mask nor with anything typed.
TEST_F(ShellDialogTest, ARowWithoutAPasswordHashLetsNobodyIn) {
    for (const char* stored : {"", "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$junk"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("delete from UserList")));
        const int id = AddUser(QStringLiteral("guard"), QString::fromLatin1(stored), /*remember*/ true,
                               /*isDefault*/ true, /*clearText*/ true);
        CLoginDlg dlg;
        dlg.Initialise();
        dlg.show();
        const bool masked = dlg.ShowsRememberedMask();
        QTest::mouseClick(dlg.loginButton(), Qt::LeftButton);  // the mask, if one is shown
        EXPECT_EQ(TakeMessage(), Text(masked ? 10012 : 10010));
        for (const char* typed : {"x", stored}) {
            typeLogin(dlg, QStringLiteral("guard"), QString::fromLatin1(typed));
            EXPECT_FALSE(TakeMessage().isEmpty()) << typed;
        }
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), IDOK);
        EXPECT_EQ(Field(id, "UserPsw"), QString::fromLatin1(stored));
    }
}

// A database that cannot be written (told at start) still lets the operator in to watch; the
// login choice is not kept and no database box stands in the way.
TEST_F(ShellDialogTest, LoginGoesOnWithADatabaseThatCannotBeWritten) {
    AddUser(QStringLiteral("guard"), QStringLiteral("abc123"));
    Database::Shared().Close();
    ReadOnlyPath readOnly(programDir.file("SysConfig.mdb"));
    if (!readOnly.refused()) GTEST_SKIP() << "the database cannot be made read-only here";
    ASSERT_TRUE(OpenConfigDatabase());
    ASSERT_TRUE(Database::Shared().IsReadOnly());
    CLoginDlg dlg;
    dlg.Initialise();
    dlg.show();
    typeLogin(dlg, QStringLiteral("guard"), QStringLiteral("abc123"));
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dbErrors.isEmpty()) << dbErrors.join('\n').toStdString();
    EXPECT_EQ(CurrentUser().name, QStringLiteral("guard"));
    Database::Shared().Close();
}

TEST_F(ShellDialogTest, LoginPreselectsDefaultUserAndNameTakesTenCharacters) {
    AddUser(QStringLiteral("first"), QStringLiteral("p1"));
    AddUser(QStringLiteral("second"), QStringLiteral("p2"), false, true);
    CLoginDlg dlg;
    dlg.Initialise();
    EXPECT_EQ(dlg.nameBox()->count(), 2);
    EXPECT_EQ(dlg.nameBox()->currentText(), QStringLiteral("second"));
    EXPECT_EQ(dlg.windowTitle(), Text(10145));
    EXPECT_TRUE(dlg.languageList()->isHidden());
    dlg.nameBox()->lineEdit()->clear();
    TypeText(dlg.nameBox()->lineEdit(), QStringLiteral("abcdefghijk"));
    EXPECT_EQ(dlg.nameBox()->currentText(), QStringLiteral("abcdefghij"));
    TypeText(dlg.passwordEdit(), QStringLiteral("0123456789ABCDEFG"));
    EXPECT_EQ(dlg.passwordEdit()->text().size(), 15);
}

TEST_F(ShellDialogTest, RememberedLoginShowsAMaskUntilTheFieldIsEdited) {
    const int id = AddUser(QStringLiteral("guard"), QStringLiteral("pw1"));
    {
        CLoginDlg dlg;
        dlg.Initialise();
        dlg.show();
        QTest::mouseClick(dlg.rememberBox(), Qt::LeftButton, {}, QPoint(5, dlg.rememberBox()->height() / 2));
        ASSERT_TRUE(dlg.rememberBox()->isChecked());
        typeLogin(dlg, QStringLiteral("guard"), QStringLiteral("pw1"));
        ASSERT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(Field(id, "RememberPwd"), QStringLiteral("1"));
    }
    {
        CLoginDlg dlg;
        dlg.Initialise();
        dlg.show();
        EXPECT_TRUE(dlg.ShowsRememberedMask());
        EXPECT_TRUE(dlg.rememberBox()->isChecked());
        EXPECT_NE(dlg.passwordEdit()->text(), QStringLiteral("pw1"));  // no password is kept to fill in
        // Typing over the mask replaces it: the typed text alone is the password.
        TypeText(dlg.passwordEdit(), QStringLiteral("x"));
        EXPECT_FALSE(dlg.ShowsRememberedMask());
        EXPECT_EQ(dlg.passwordEdit()->text(), QStringLiteral("x"));
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(TakeMessage(), Text(10012));
    }
    {
        CLoginDlg dlg;
        dlg.Initialise();
        dlg.show();
        // Untouched, the mask logs the remembered user in; clearing the box forgets the password.
        QTest::mouseClick(dlg.rememberBox(), Qt::LeftButton, {}, QPoint(5, dlg.rememberBox()->height() / 2));
        QTest::mouseClick(dlg.loginButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(Field(id, "RememberPwd"), QStringLiteral("0"));
    }
    CLoginDlg next;
    next.Initialise();
    EXPECT_FALSE(next.ShowsRememberedMask());
    EXPECT_TRUE(next.passwordEdit()->text().isEmpty());
}

TEST_F(ShellDialogTest, UnlockModeFixesTheUserAndFlagsTheOpenDialog) {
    AddUser(QStringLiteral("admin"), QStringLiteral("a1"));
    AddUser(QStringLiteral("night"), QStringLiteral("n1"), /*remember*/ true, true);
    {
        CLoginDlg dlg;
        dlg.SetMode(CLoginDlg::kModeUnlock);
        dlg.Initialise();
        dlg.show();
        EXPECT_TRUE(IsLoginDialogOpen());
        EXPECT_FALSE(dlg.nameBox()->isEnabled());
        EXPECT_FALSE(dlg.rememberBox()->isEnabled());
        EXPECT_EQ(dlg.nameBox()->currentText(), QStringLiteral("night"));
        EXPECT_EQ(dlg.windowTitle(), Text(10248));
        // The remembered login does not open the lock: the field is empty and Enter refuses.
        EXPECT_FALSE(dlg.ShowsRememberedMask());
        EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty());
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(TakeMessage(), Text(10010));
        TypeText(dlg.passwordEdit(), QStringLiteral("a1"));
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        EXPECT_EQ(TakeMessage(), Text(10012));
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    EXPECT_FALSE(IsLoginDialogOpen());
}

// The lock is opened by the user logged in, whoever the saved default user is (a database that
// cannot be written keeps an older choice): the unlock asks for that user's password and the
// logged-in user stays who it was.
TEST_F(ShellDialogTest, UnlockAsksForTheUserLoggedInNotTheSavedDefault) {
    const int admin = AddUser(QStringLiteral("admin"), QStringLiteral("a1"));
    AddUser(QStringLiteral("night"), QStringLiteral("n1"), false, /*isDefault*/ true);
    CurrentUser() = LoggedInUser{QStringLiteral("admin"), admin, 2, 0x40F};
    CLoginDlg dlg;
    dlg.SetMode(CLoginDlg::kModeUnlock);
    dlg.Initialise();
    dlg.show();
    EXPECT_EQ(dlg.nameBox()->currentText(), QStringLiteral("admin"));
    TypeText(dlg.passwordEdit(), QStringLiteral("n1"));
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(TakeMessage(), Text(10012));
    dlg.passwordEdit()->clear();
    TypeText(dlg.passwordEdit(), QStringLiteral("a1"));
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(CurrentUser().userId, admin);
    EXPECT_EQ(CurrentUser().name, QStringLiteral("admin"));
}

TEST_F(ShellDialogTest, LoginExitButtonAndEscapeCancel) {
    AddUser(QStringLiteral("guard"), QStringLiteral("pw1"));
    CLoginDlg dlg;
    dlg.Initialise();
    dlg.show();
    QTest::mouseClick(dlg.exitButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(CurrentUser().userId, -1);
}

// The language list (shown only when a skin places it): a position writes the installer's
// language and the run's index, and marks the database to be rebuilt at the next start; the
// open database stays usable meanwhile.
TEST_F(ShellDialogTest, LanguageListChangesTheLanguageForTheNextStart) {
    CVantrelApp app;
    app.m_saveAtExit = 0;
    CLoginDlg dlg;
    dlg.Initialise();
    ASSERT_EQ(dlg.languageList()->count(), 16);
    struct Case {
        int position;
        std::optional<QString> written;
        int languageIndex;
    };
    const Case cases[] = {{3, QStringLiteral("1045"), 3}, {14, QStringLiteral("1065"), 14}, {15, std::nullopt, 1}};
    for (const Case& c : cases) {
        RegistryFile().DeleteValue(kLanguageRegistryKey, kLanguageRegistryValue);
        g_bDeleteDatabaseAtExit = 0;
        emit dlg.languageList()->activated(c.position);
        EXPECT_EQ(RegistryFile().ReadString(kLanguageRegistryKey, kLanguageRegistryValue), c.written) << c.position;
        EXPECT_EQ(app.m_nLanguage, c.languageIndex) << c.position;
        EXPECT_EQ(g_bDeleteDatabaseAtExit, 1) << c.position;
        EXPECT_EQ(TakeMessage(), QStringLiteral("The new language is used from the next start. Press Exit, then start "
                                                "the program again."))
            << c.position;
    }
    g_bDeleteDatabaseAtExit = 0;
    AddUser(QStringLiteral("after"), QStringLiteral("p"));  // the database is still open
    EXPECT_EQ(Field(1, "UserName"), QStringLiteral("after"));
}
