#pragma once
// The dialogs run against a real configuration database built from the English script, the
// real UI-text table and the skin the build drew. Message boxes are answered (OK) and kept;
// database errors are kept instead of shown.
#include "common/TempDir.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/DbErrorReport.h"
#include "foundation/MyMessageBox.h"
#include "foundation/PasswordHash.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "shell/dialogs/LoginSession.h"

#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

// Types text into a widget key by key, as the keyboard would (any character, not only ASCII).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

struct ShownMessage {
    QString message;
    QString caption;
};

class ShellDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousHandler = SetDatabaseErrorHandler([this](const QString& m) { dbErrors.append(m); });
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString& caption, unsigned) {
            messages.push_back({message, caption});
            return IDOK;
        });
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/SysConfig_ENU.sql"),
                                programDir.file("SysConfig_ENU.sql")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"), programDir.file("LanTable.xml")));
        ASSERT_TRUE(QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin")));
        ASSERT_EQ(EnsureConfigDatabase(1, QStringLiteral("127.0.0.1")), ConfigDbBuild::Created);
        ASSERT_TRUE(OpenConfigDatabase());
        g_UiTextTable.Load();
        SetUiLanguage(1);  // English
        CurrentUser() = LoggedInUser();
        ResetShellHooks();
    }
    void TearDown() override {
        Database::Shared().Close();
        SetDatabaseErrorHandler(m_previousHandler);
        MyMessageBox::SetAnswerFunction({});
        ResetShellHooks();
    }

    // A user row; clearText keeps the password as typed, as rows written before hashing do.
    int AddUser(const QString& name, const QString& password, bool remember = false, bool isDefault = false,
                bool clearText = false) {
        return int(ExecuteInsert(
            QStringLiteral("insert into UserList(UserName,UserPsw,UserRight,RememberPwd,DefaultUser,UserLevel) "
                           "values(?,?,?,?,?,?)"),
            {name, clearText ? password : PasswordHash::Hash(password), 0x40F, remember ? 1 : 0, isDefault ? 1 : 0, 2}));
    }
    QString Field(int userId, const char* column) {
        Recordset rs = OpenRecordset(QStringLiteral("select * from UserList where UserID = ?"), {userId});
        return rs.IsEOF() ? QString() : VariantToString(rs.Field(QLatin1String(column)));
    }
    static QString Text(int id) { return GetLangText(id); }
    // The one message shown since the last call ("" when none), and clears the list.
    QString TakeMessage() {
        const QString m = messages.empty() ? QString() : messages.back().message;
        messages.clear();
        return m;
    }

    TempProgramDir programDir;
    QStringList dbErrors;
    std::vector<ShownMessage> messages;

private:
    DbErrorHandler m_previousHandler;
};
