#pragma once
// The logged-in operator changes his own password; on success the program closes without the
// exit confirmation and starts again at its login dialog.
#include "Style/TBaseDialog.h"

class CColorStatic;
class QLineEdit;
class QPushButton;

class TChangePswDlg : public TBaseDialog {
    Q_OBJECT
public:
    explicit TChangePswDlg(QWidget* parent = nullptr);

    int exec() override;
    void reject() override;
    void Initialise();

    QLineEdit* oldPasswordEdit() const { return m_oldEdit; }
    QLineEdit* newPasswordEdit() const { return m_newEdit; }
    QLineEdit* confirmEdit() const { return m_confirmEdit; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

private:
    void OnChange();
    void RestartProgram();

    bool m_initialised = false;
    CColorStatic* m_oldLabel = nullptr;
    CColorStatic* m_newLabel = nullptr;
    CColorStatic* m_confirmLabel = nullptr;
    CColorStatic* m_title = nullptr;
    QLineEdit* m_oldEdit = nullptr;
    QLineEdit* m_newEdit = nullptr;
    QLineEdit* m_confirmEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
