/*
 * Asks for a name and a password typed twice, and turns them into the first stored user. The
 * constructor builds the controls without texts; exec runs Initialise, which adds texts and skin
 * positions, before the modal loop starts. A click on OK goes to OnRegister, which lets
 * FirstBrokenRule judge the three fields, inserts the user through LoginUserList and copies the
 * result into CurrentUser. A refused field or a failed insert leaves the dialog open, so IDOK
 * always means that a row exists.
 */
#include "shell/dialogs/CUserRegister.h"

#include "shell/dialogs/LoginSession.h"
#include "shell/dialogs/LoginUserList.h"
#include "Style/SkinLook.h"
#include "Style/CColorStatic.h"
#include "Style/SkinLayout.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/WindowPlacement.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// The callers pass 10 for the name and 15 for the passwords, the limits the login dialog sets on
// its own fields. Raising them here alone would allow a user who cannot be typed in at the next
// login.
QLineEdit* newEdit(QWidget* parent, int maxLength, bool hidden) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    if (hidden) edit->setEchoMode(QLineEdit::Password);
    return edit;
}
}  // namespace

CUserRegister::CUserRegister(QWidget* parent) : TBaseDialog(parent) {
    SetBackground(QStringLiteral("vista\\Psw_normal_en.png"));
    m_sizeCorner = QSize(20, 20);
    m_passwordEdit = newEdit(this, 15, true);
    m_confirmEdit = newEdit(this, 15, true);
    m_nameEdit = newEdit(this, 10, false);
    // A first start greets the operator with what the dialog is for.
    m_title = CColorStatic::Create(this, QString(), kSkinTitleColour);
    m_passwordLabel = CColorStatic::Create(this, QString(), 0);
    m_confirmLabel = CColorStatic::Create(this, QString(), 0);
    m_nameLabel = CColorStatic::Create(this, QString(), 0);
    // The rule OK enforces, told before the operator types a password it would refuse.
    m_passwordRule = CColorStatic::Create(this, QString(), 0);
    m_passwordRule->setWordWrap(true);
    m_okButton = new QPushButton(this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    // With autoDefault left on, a focused Cancel would become the default button and take Enter
    // away from OK.
    m_cancelButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &CUserRegister::OnRegister);
    connect(m_cancelButton, &QPushButton::clicked, this, &CUserRegister::reject);
    // Qt's tab order follows creation, and the password edits were created first, so the name has
    // to be chained in front of them.
    setTabOrder(m_nameEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_confirmEdit);
    setTabOrder(m_confirmEdit, m_okButton);
}

int CUserRegister::exec() {
    Initialise();
    return TBaseDialog::exec();
}

// QDialog calls this for Escape as well; exec then returns IDCANCEL instead of Qt's own Rejected
// code.
void CUserRegister::reject() { done(IDCANCEL); }

void CUserRegister::Initialise() {
    // Initialise is public and exec calls it again, so the guard keeps a second call from
    // resetting geometry and focus.
    if (m_initialised) return;
    m_initialised = true;
    setGeometry(0, 0, 578, 365);
    setWindowTitle(GetLangText(10515));
    m_nameLabel->setText(GetLangText(10517));
    m_passwordLabel->setText(GetLangText(10518));
    m_confirmLabel->setText(GetLangText(10519));
    m_passwordRule->setText(GetLangText(12461));
    m_okButton->setText(GetLangText(10293));
    m_cancelButton->setText(GetLangText(10294));
    m_title->setText(GetLangText(10515));
    ApplySkinLayout(QStringLiteral("vista\\register_config.ini"),
                    {{"BTN_OK", m_okButton}, {"BTN_EXIT", m_cancelButton}, {"STATIC_NAME", m_nameLabel},
                     {"STATIC_PWD", m_passwordLabel}, {"STATIC_CONFIRM", m_confirmLabel}, {"STATIC_PSW_RULE", m_passwordRule}, {"STATIC_TITLE", m_title},
                     {"EDIT_NAME", m_nameEdit}, {"EDIT_PSW", m_passwordEdit}, {"EDIT_CONFIRM", m_confirmEdit}});
    CentreWindow(this);
    m_nameEdit->setFocus();
}

// ui-text-ids: 10009 10010 10544 10701 10007 10074 10008 10122 10292
int CUserRegister::FirstBrokenRule(const QString& name, const QString& password, const QString& confirm,
                                   int* caption) const {
    *caption = 10122;
    // The order of the checks picks the message when several rules are broken: an empty name with
    // two different passwords gives 10009, not 10008.
    if (name.isEmpty()) return 10009;
    if (password.isEmpty() || confirm.isEmpty()) return 10010;
    if (HasForbiddenChar(name)) {
        *caption = 10292;
        return 10544;  // followed by 10701, see OnRegister
    }
    if (!IsAlphaNumeric(password)) return 10007;
    if (!IsAlphaNumeric(confirm)) return 10074;
    if (password != confirm) return 10008;
    return 0;
}

void CUserRegister::OnRegister() {
    const QString name = m_nameEdit->text();
    const QString password = m_passwordEdit->text();
    const QString confirm = m_confirmEdit->text();
    int caption = 0;
    if (const int message = FirstBrokenRule(name, password, confirm, &caption)) {
        const QString text = message == 10544 ? GetLangText(10544) + GetLangText(10701) : GetLangText(message);
        MyMessageBox(text, GetLangText(caption), MB_OK, this).DoModal();
        return;
    }
    // A failed insert was reported by the database layer: nobody is logged in and the
    // operator may try again (or cancel, which ends the program).
    const int userId = LoginUserList::InsertFirstUser(name, password);
    if (userId < 0) return;
    // Written only after the insert returned an id, so a failed try leaves CurrentUser as it was.
    // Level 1 and kAllRights repeat what InsertFirstUser stores, because the row is not read back;
    // change both places together.
    LoggedInUser& user = CurrentUser();
    user.name = name;
    user.userId = userId;
    user.userLevel = 1;
    user.userRight = LoginUserList::kAllRights;
    done(IDOK);
}
