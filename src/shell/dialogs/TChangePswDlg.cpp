/*
 * Replaces the password of the logged-in user and then restarts the program. Initialise, run by
 * exec, sets texts and layout once. OnChange checks that the fields are filled, that the new
 * passwords match and that the old one is right, and only then writes. A step that fails returns
 * with the dialog still open; after a success RestartProgram runs the shell hooks and the dialog
 * ends with IDOK.
 */
#include "shell/dialogs/TChangePswDlg.h"

#include "shell/dialogs/LoginSession.h"
#include "shell/dialogs/LoginUserList.h"
#include "Style/CColorStatic.h"
#include "Style/SkinLayout.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/WindowPlacement.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// The limit of 15 matches the login dialog's password field, so a new password can be typed in
// full there.
QLineEdit* newPasswordField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(15);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}
}  // namespace

TChangePswDlg::TChangePswDlg(QWidget* parent) : TBaseDialog(parent) {
    SetBackground(QStringLiteral("vista\\Psw_normal_en.png"));
    m_oldLabel = CColorStatic::Create(this, QString(), 0);
    m_newLabel = CColorStatic::Create(this, QString(), 0);
    m_confirmLabel = CColorStatic::Create(this, QString(), 0);
    m_title = CColorStatic::Create(this, QString(), 0);
    m_oldEdit = newPasswordField(this);
    m_newEdit = newPasswordField(this);
    m_confirmEdit = newPasswordField(this);
    m_okButton = new QPushButton(this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    // Tabbing to Cancel must not make it the default button; Enter keeps meaning OK.
    m_cancelButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &TChangePswDlg::OnChange);
    connect(m_cancelButton, &QPushButton::clicked, this, &TChangePswDlg::reject);
}

int TChangePswDlg::exec() {
    Initialise();
    return TBaseDialog::exec();
}

void TChangePswDlg::reject() { done(IDCANCEL); }

void TChangePswDlg::Initialise() {
    if (m_initialised) return;
    m_initialised = true;
    ApplySkinLayout(QStringLiteral("vista\\PswModify_config.ini"),
                    {{"BTN_OK", m_okButton}, {"BTN_CANCLE", m_cancelButton}, {"STATIC_OLDPSW", m_oldLabel},
                     {"STATIC_NEWPSW", m_newLabel}, {"STATIC_CONFRIM", m_confirmLabel}, {"STATIC_TITLE", m_title},
                     {"EDIT_OLDPSW", m_oldEdit}, {"EDIT_NEWPSW", m_newEdit}, {"EDIT_CONFRIM", m_confirmEdit}});
    setGeometry(0, 0, 356, 233);
    m_oldLabel->setText(GetLangText(11017));
    m_newLabel->setText(GetLangText(11018));
    m_confirmLabel->setText(GetLangText(11019));
    m_title->setText(GetLangText(11016));
    setWindowTitle(GetLangText(11016));
    m_okButton->setText(GetLangText(10293));
    m_cancelButton->setText(GetLangText(10294));
    CentreWindow(this);
    m_oldEdit->setFocus();
}

// ui-text-ids: 11030 11031 10008 10012 11032 10122 10292
void TChangePswDlg::OnChange() {
    const QString oldPassword = m_oldEdit->text();
    const QString newPassword = m_newEdit->text();
    if (oldPassword.isEmpty()) return ShowTextMessage(this, 11030, 10122);
    if (newPassword.isEmpty()) return ShowTextMessage(this, 11031, 10122);
    if (newPassword != m_confirmEdit->text()) return ShowTextMessage(this, 10008, 10122);

    // Read again at each click, so the old password is checked against the row as it is now. The
    // row found below points into this vector, which must live until the write is done.
    const auto rows = LoginUserList::ReadAll();
    if (!rows || rows->empty()) return;  // a read failure was reported; an empty table changes nothing
    // The lookup goes by name but the write by the found row's UserID. If two rows share the name,
    // check and write both concern the one with the lower UserID.
    const UserRow* row = LoginUserList::FindByName(*rows, CurrentUser().name);
    // Without a row of the logged-in name there is no old password that could be right.
    if (!row || !LoginUserList::CheckPassword(*row, oldPassword)) return ShowTextMessage(this, 10012, 10122);
    // A failed write was reported; the program keeps running with the old password.
    if (!LoginUserList::ChangePassword(row->userId, newPassword)) return;
    // The box is modal, so the restart waits until the operator has closed it.
    ShowTextMessage(this, 11032, 10292);
    RestartProgram();
    done(IDOK);
}

// What happens here depends on the installed hooks; the defaults close each top-level QMainWindow,
// start the program again and do nothing for the settings. Each hook must hold a callable, because
// calling an empty std::function throws.
void TChangePswDlg::RestartProgram() {
    ShellHooks& hooks = GetShellHooks();
    hooks.closeMainWindowWithoutConfirm();
    hooks.startNewInstance();
    hooks.skipSettingsSaveAtExit();
}
