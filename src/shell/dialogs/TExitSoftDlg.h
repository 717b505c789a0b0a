#pragma once
// Asks the logged-in operator's password: before the program exits, and as the screen lock,
// which only the right password removes (no Cancel, no Escape, no closing).
#include <QtGui/QImage>
#include <QtWidgets/QDialog>

class CColorStatic;
class QLineEdit;
class QPushButton;

class TExitSoftDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExitSoftDlg(QWidget* parent = nullptr);

    // Set by the caller before the dialog runs.
    void SetTitle(const QString& title) { m_title = title; }
    void SetLockMode(bool lock) { m_lockMode = lock; }
    bool IsLockMode() const { return m_lockMode; }

    // IDOK when the name and password match a user, IDCANCEL on cancel (never in lock mode).
    int exec() override;
    void reject() override;
    void Initialise();

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    CColorStatic* errorLabel() const { return m_errorLabel; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCheck();

    bool m_initialised = false;
    QString m_title;
    bool m_lockMode = false;
    CColorStatic* m_nameLabel = nullptr;
    CColorStatic* m_passwordLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QImage m_exitBackground;
    QImage m_lockBackground;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    CColorStatic* m_errorLabel = nullptr;
    CColorStatic* m_titleLabel = nullptr;
};
