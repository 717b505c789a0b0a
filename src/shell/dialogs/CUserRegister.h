#pragma once
// First-user registration: with no user in UserList the program asks for the first operator,
// who gets every right and is logged in.
#include "Style/TBaseDialog.h"

class CColorStatic;
class QLineEdit;
class QPushButton;

class CUserRegister : public TBaseDialog {
    Q_OBJECT
public:
    explicit CUserRegister(QWidget* parent = nullptr);

    // IDOK after the user was stored and logged in, IDCANCEL when the operator gave up.
    int exec() override;
    void reject() override;
    void Initialise();

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QLineEdit* confirmEdit() const { return m_confirmEdit; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The password rule, shown under the password fields before anything is typed.
    CColorStatic* passwordRule() const { return m_passwordRule; }

private:
    void OnRegister();
    // The message of the first rule the fields break (0 when they pass); the caption goes to *caption.
    int FirstBrokenRule(const QString& name, const QString& password, const QString& confirm, int* caption) const;

    bool m_initialised = false;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_confirmEdit = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    CColorStatic* m_title = nullptr;
    CColorStatic* m_passwordLabel = nullptr;
    CColorStatic* m_confirmLabel = nullptr;
    CColorStatic* m_nameLabel = nullptr;
    CColorStatic* m_passwordRule = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
