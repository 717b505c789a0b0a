/*
 * Shows a frameless password question whose exec ends with IDOK or IDCANCEL. The caller sets title
 * and lock mode first; exec then runs Initialise, which fills the controls once, and OnCheck
 * compares the typed password with the stored users. The lock flag picks the background and makes
 * reject and closeEvent turn the operator back, leaving a successful OnCheck as his way out.
 */
#include "shell/dialogs/TExitSoftDlg.h"

#include "shell/dialogs/LoginSession.h"
#include "shell/dialogs/LoginUserList.h"
#include "Style/CColorStatic.h"
#include "Style/SkinLayout.h"
#include "Style/SkinPaths.h"
#include "Style/TBaseDialog.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/WindowPlacement.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

TExitSoftDlg::TExitSoftDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_exitBackground(SkinFile(QStringLiteral("vista\\ExitSoft_background.png"))),
      m_lockBackground(SkinFile(QStringLiteral("vista\\UnlockChild_normal.png"))) {
    // Qt does not clear the window before painting with this attribute, so paintEvent has to cover
    // the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_nameLabel = CColorStatic::Create(this, QString(), 0);
    m_passwordLabel = CColorStatic::Create(this, QString(), 0);
    m_okButton = new QPushButton(this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    // Without auto-default, Enter still presses OK when the focus is on Cancel.
    m_cancelButton->setAutoDefault(false);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setEnabled(false);  // only the logged-in operator can answer
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setMaxLength(15);
    m_errorLabel = CColorStatic::Create(this, QString(), RGBRef(255, 0, 0));
    // On the dark band at the top: the question says what it is asked for (exit or unlock).
    m_titleLabel = CColorStatic::Create(this, QString(), RGBRef(255, 255, 255));
    connect(m_okButton, &QPushButton::clicked, this, &TExitSoftDlg::OnCheck);
    connect(m_cancelButton, &QPushButton::clicked, this, &TExitSoftDlg::reject);
}

// Initialise works only once, so title and lock mode must be set before the first run to reach the
// title label and the Cancel button.
int TExitSoftDlg::exec() {
    Initialise();
    return QDialog::exec();
}

// Cancel and Escape both arrive here, and outside lock mode so does closing the window, through
// QDialog::closeEvent.
void TExitSoftDlg::reject() {
    if (m_lockMode) return;  // the screen lock has no way out but the password
    done(IDCANCEL);
}

void TExitSoftDlg::closeEvent(QCloseEvent* event) {
    if (m_lockMode) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TExitSoftDlg::Initialise() {
    if (m_initialised) return;
    m_initialised = true;
    // The size is set before centring, which depends on it.
    setGeometry(0, 0, 578, 365);
    CentreWindow(this);
    if (m_lockMode) m_cancelButton->setEnabled(false);
    ApplySkinLayout(QStringLiteral("vista\\ExitSoft_config.ini"),
                    {{"BTN_OK", m_okButton}, {"BTN_EXIT", m_cancelButton}, {"STATIC_NAME", m_nameLabel},
                     {"STATIC_PWD", m_passwordLabel}, {"STATIC_ERROR", m_errorLabel}, {"STATIC_TITLE", m_titleLabel},
                     {"EDIT_NAME", m_nameEdit}, {"EDIT_PSW", m_passwordEdit}});
    m_nameLabel->setText(GetLangText(10442));
    m_passwordLabel->setText(GetLangText(10443));
    m_errorLabel->clear();
    m_okButton->setText(GetLangText(10293));
    m_cancelButton->setText(GetLangText(10294));
    m_titleLabel->setText(m_title);
    setWindowTitle(m_title);
    // The field is disabled, so OnCheck reads back this name; if it is empty, each try ends at
    // message 10009.
    m_nameEdit->setText(CurrentUser().name);
    m_passwordEdit->setFocus();
}

void TExitSoftDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Both pictures are loaded in the constructor, so the mode can still be set after it.
    const QImage& background = m_lockMode ? m_lockBackground : m_exitBackground;
    DrawImageInRect(&p, rect(), true, background.isNull() ? nullptr : &background);
}

void TExitSoftDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A mask keeps the size it was made for, so it is rebuilt on each resize.
    setMask(RoundedWindowRegion(size(), {10, 10}));
}

void TExitSoftDlg::OnCheck() {
    const QString name = m_nameEdit->text();
    const QString password = m_passwordEdit->text();
    if (name.isEmpty()) return m_errorLabel->setText(GetLangText(10009));
    if (password.isEmpty()) return m_errorLabel->setText(GetLangText(10010));
    // A table that cannot be read counts as a failed check; an empty one leaves the dialog as it is.
    const auto rows = LoginUserList::ReadAll();
    if (rows && rows->empty()) return;
    const UserRow* row = rows ? LoginUserList::FindByName(*rows, name) : nullptr;
    // done is called directly, so the lock-mode checks in reject and closeEvent do not hold back a
    // right password.
    if (row && LoginUserList::CheckPassword(*row, password)) return done(IDOK);
    m_passwordEdit->clear();  // the next try starts from an empty field
    m_passwordEdit->setFocus();
    // An unreadable table, an unknown name and a wrong password all give this same text.
    m_errorLabel->setText(GetLangText(10012));
}
