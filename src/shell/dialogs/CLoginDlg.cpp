#include "shell/dialogs/CLoginDlg.h"

#include "foundation/PasswordHash.h"

#include "shell/dialogs/LoginSession.h"
#include "shell/dialogs/LoginUserList.h"
#include "Style/CColorStatic.h"
#include "Style/SkinLayout.h"
#include "foundation/Database.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/RegistryFile.h"
#include "platform/WindowPlacement.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/startup/RegistryLanguage.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
constexpr int kMaxNameLength = 10;
constexpr int kMaxPasswordLength = 15;
// Stands in the password field for a remembered login; no password is kept anywhere.
const QString kRememberedMask(8, QLatin1Char('*'));
}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : TBaseDialog(parent) {
    SetBackground(QStringLiteral("vista\\Login_background_Vista.png"));
    SetCornerSize({10, 10});
    BuildControls();
}

CLoginDlg::~CLoginDlg() {
    if (m_initialised && m_mode == kModeUnlock) GetShellHooks().setLoginDialogOpen(false);
}

void CLoginDlg::BuildControls() {
    m_title = CColorStatic::Create(this, QString(), RGBRef(255, 255, 255));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    m_title->setFont(titleFont);
    m_nameLabel = CColorStatic::Create(this, QString(), 0);
    m_passwordLabel = CColorStatic::Create(this, QString(), 0);
    m_nameBox = new QComboBox(this);
    m_nameBox->setEditable(true);
    m_nameBox->setInsertPolicy(QComboBox::NoInsert);
    m_nameBox->lineEdit()->setMaxLength(kMaxNameLength);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setMaxLength(kMaxPasswordLength);
    m_remember = new QCheckBox(this);
    m_loginButton = new QPushButton(this);
    m_loginButton->setDefault(true);
    m_exitButton = new QPushButton(this);
    m_exitButton->setAutoDefault(false);
    m_languageList = new QComboBox(this);
    m_languageList->hide();

    connect(m_nameBox, &QComboBox::currentIndexChanged, this, &CLoginDlg::OnUserSelected);
    connect(m_passwordEdit, &QLineEdit::textEdited, this, &CLoginDlg::OnPasswordEdited);
    m_passwordEdit->installEventFilter(this);
    connect(m_loginButton, &QPushButton::clicked, this, &CLoginDlg::OnLogin);
    connect(m_exitButton, &QPushButton::clicked, this, &CLoginDlg::reject);
    connect(m_languageList, &QComboBox::activated, this, &CLoginDlg::OnLanguageSelected);
}

int CLoginDlg::exec() {
    Initialise();
    return TBaseDialog::exec();
}

void CLoginDlg::reject() { done(IDCANCEL); }

void CLoginDlg::Initialise() {
    if (m_initialised) return;
    m_initialised = true;
    resize(578, 365);
    CentreWindow(this);
    ApplyTexts();
    ApplySkinLayout(QStringLiteral("vista\\Login_config.ini"),
                    {{"STATIC_TITLE", m_title}, {"STATIC_LOGIN", m_nameLabel}, {"STATIC_PWD", m_passwordLabel},
                     {"COMBO_NAME", m_nameBox}, {"EDIT_PSW", m_passwordEdit}, {"CHECKBOX_AUTOLOGIN", m_remember},
                     {"BTN_LOGIN", m_loginButton}, {"BTN_EXIT", m_exitButton}, {"SHOW_LAN", m_languageList}});
    // The language list only shows when the skin places it.
    if (ReadSkinRect(QStringLiteral("vista\\Login_config.ini"), QStringLiteral("SHOW_LAN")).left() == 0)
        m_languageList->hide();
    if (m_mode == kModeUnlock) {
        GetShellHooks().setLoginDialogOpen(true);
        m_remember->setEnabled(false);
        m_nameBox->setEnabled(false);
        setWindowTitle(GetLangText(10248));
    } else {
        setWindowTitle(GetLangText(10145));
    }
    FillUsers();
    for (int i = 0; i <= 15; ++i) m_languageList->addItem(QString::number(i));
    m_languageList->setCurrentIndex(0);
    OnUserSelected();
    m_passwordEdit->setFocus();
}

void CLoginDlg::ApplyTexts() {
    m_title->setText(GetLangText(11057));
    m_nameLabel->setText(GetLangText(10442));
    m_passwordLabel->setText(GetLangText(10443));
    m_remember->setText(GetLangText(10444));
    m_loginButton->setText(GetLangText(10445));
    m_exitButton->setText(GetLangText(10446));
}

void CLoginDlg::FillUsers() {
    const auto rows = LoginUserList::ReadAll();
    if (!rows || rows->empty()) return;
    int defaultIndex = 0;
    const QSignalBlocker quiet(m_nameBox);
    for (size_t i = 0; i < rows->size(); ++i) {
        m_nameBox->addItem((*rows)[i].name);
        if ((*rows)[i].defaultUser) defaultIndex = int(i);  // with several, the last one
    }
    // The screen is unlocked by whoever locked it: the saved default user may be someone else
    // (a read-only database keeps an older choice), and unlocking must never change the user.
    if (m_mode == kModeUnlock)
        for (size_t i = 0; i < rows->size(); ++i)
            if ((*rows)[i].userId == CurrentUser().userId) defaultIndex = int(i);
    m_nameBox->setCurrentIndex(defaultIndex);
}

void CLoginDlg::OnUserSelected() {
    m_maskedUserId = -1;
    const auto rows = LoginUserList::ReadAll();
    const UserRow* row = rows ? LoginUserList::FindByName(*rows, m_nameBox->currentText()) : nullptr;
    if (!row) {
        m_remember->setChecked(false);
        return;
    }
    if (row->rememberPassword) {
        // A remembered login never opens a locked screen: unlocking always takes the password.
        if (m_mode != kModeUnlock) {
            m_passwordEdit->setText(kRememberedMask);
            m_maskedUserId = row->userId;
        }
        m_remember->setChecked(true);
    } else {
        m_passwordEdit->clear();
        m_remember->setChecked(false);
    }
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event) {
    // The first key that changes a masked field clears the mask: what the operator types from
    // there on is the password.
    if (watched == m_passwordEdit && event->type() == QEvent::KeyPress && m_maskedUserId >= 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            const bool erases = key->text().isEmpty() || key->key() == Qt::Key_Backspace;
            m_maskedUserId = -1;
            m_passwordEdit->clear();
            if (erases) return true;
        }
    }
    return TBaseDialog::eventFilter(watched, event);
}

void CLoginDlg::OnPasswordEdited(const QString&) {
    // Any other change of a masked field (a paste, say) also ends the remembered login.
    if (m_maskedUserId < 0) return;
    m_maskedUserId = -1;
    m_passwordEdit->clear();
}

// ui-text-ids: 10009 10014 10011 10010 10012 10122
void CLoginDlg::OnLogin() {
    const QString name = m_nameBox->currentText();
    if (name.isEmpty()) return ShowTextMessage(this, 10009, 10122);
    if (name.size() > kMaxNameLength) return ShowTextMessage(this, 10014, 10122);
    // A table that cannot be read was reported by the database layer; it then holds no one.
    const auto rows = LoginUserList::ReadAll();
    const UserRow* row = rows ? LoginUserList::FindByName(*rows, name) : nullptr;
    if (!row) return ShowTextMessage(this, 10011, 10122);
    const QString typed = m_passwordEdit->text();
    if (typed.isEmpty()) return ShowTextMessage(this, 10010, 10122);
    // The mask stands for a password checked at an earlier login: only a row holding its hash has one.
    const bool remembered =
        m_maskedUserId == row->userId && typed == kRememberedMask && PasswordHash::IsValidHash(row->storedPassword);
    if (!remembered && !LoginUserList::CheckPassword(*row, typed)) {
        // The next try starts from an empty field, not after the wrong password's dots.
        m_passwordEdit->clear();
        m_passwordEdit->setFocus();
        return ShowTextMessage(this, 10012, 10122);
    }
    // A database that cannot be written was told at start and the run goes on for watching: the
    // login choice (default user, remembered password) is then not kept, and the login goes on.
    if (!Database::Shared().IsReadOnly() && !LoginUserList::SaveLoginChoice(row->userId, m_remember->isChecked()))
        return;  // reported; stay open
    LoggedInUser& user = CurrentUser();
    user.name = name;
    user.userId = row->userId;
    user.userLevel = row->level;
    user.userRight = row->right;
    done(IDOK);
}

void CLoginDlg::OnLanguageSelected(int position) {
    if (position >= 0 && position <= 14) {
        RegistryFile().WriteString(kLanguageRegistryKey, kLanguageRegistryValue, LangIdOfLanguageIndex(position));
        App().m_nLanguage = position;
    } else {
        App().m_nLanguage = 1;
    }
    // The next start builds the database from the new language's script. The running program
    // keeps its open database; it is set aside at exit, as after a language change in the settings.
    g_bDeleteDatabaseAtExit = 1;
    // Told in the words of the button that ends the program here.
    MyMessageBox(GetLangText(12380).arg(m_exitButton->text()), GetLangText(10292), MB_OK, this).DoModal();
}
