#pragma once
// Shows, and in its modify mode edits, one tour group's settings: name, dwell, grid layout and
// whether the group takes part in the tour. It stores nothing: the caller fills the members,
// runs it and, after OK, reads them back.
#include <QtWidgets/QDialog>

class CColorStatic;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAddGroupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kViewMode = 1;
    static constexpr int kModifyMode = 2;
    static constexpr int kNameMaxChars = 32;
    static constexpr int kMinDwell = 10;

    explicit TAddGroupDlg(QWidget* parent = nullptr);

    QString m_name;
    int m_mode = kViewMode;
    QString m_dwellText;
    int m_layout = 16;
    int m_circle = 0;
    int m_channelCount = 0;

    // Controls, for the tests that fill them as an operator would.
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* DwellEdit() const { return m_dwellEdit; }
    QComboBox* LayoutCombo() const { return m_layoutCombo; }
    QCheckBox* CircleCheck() const { return m_circleCheck; }

    // Runs the checks of OK; ends the dialog with OK when they pass.
    void OnOK();
    // Moves the members into the controls and sets the mode's look (done when shown).
    void OnInitDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Refuse(const QString& message);

    CColorStatic* m_groupBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_dwellEdit = nullptr;
    QComboBox* m_layoutCombo = nullptr;
    QCheckBox* m_circleCheck = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
};
