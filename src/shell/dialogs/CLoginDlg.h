#pragma once
// The login dialog: the operator picks a user and types the password before the main window
// shows (mode 0), or unlocks a locked screen as the preselected user (mode 2).
#include "Style/TBaseDialog.h"

#include <QtCore/QPointer>

class CColorStatic;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CLoginDlg : public TBaseDialog {
    Q_OBJECT
public:
    static constexpr int kModeLogin = 0;
    static constexpr int kModeUnlock = 2;

    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // Set before the dialog runs.
    void SetMode(int mode) { m_mode = mode; }

    // Ends with IDOK after a successful login (the logged-in user is set), IDCANCEL on exit.
    int exec() override;
    void reject() override;

    QComboBox* nameBox() const { return m_nameBox; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QCheckBox* rememberBox() const { return m_remember; }
    QPushButton* loginButton() const { return m_loginButton; }
    QPushButton* exitButton() const { return m_exitButton; }
    QComboBox* languageList() const { return m_languageList; }
    // True while the password field shows the remembered-login mask.
    bool ShowsRememberedMask() const { return m_maskedUserId >= 0; }

    // Runs the set-up now (exec() does it too); tests and screenshots call it directly.
    void Initialise();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ApplyTexts();
    void FillUsers();
    void OnUserSelected();
    void OnPasswordEdited(const QString& text);
    void OnLogin();
    // The language list's choice (positions 0 to 14 a language, 15 none): the installer's
    // language and the run's language index change, the database is rebuilt at the next start.
    void OnLanguageSelected(int position);

    int m_mode = kModeLogin;
    bool m_initialised = false;
    // The UserID whose remembered login the masked password field stands for; -1 for none.
    int m_maskedUserId = -1;

    CColorStatic* m_title = nullptr;
    CColorStatic* m_nameLabel = nullptr;
    CColorStatic* m_passwordLabel = nullptr;
    QComboBox* m_nameBox = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QCheckBox* m_remember = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QComboBox* m_languageList = nullptr;
};
