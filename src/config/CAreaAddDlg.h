#pragma once
// Names a new area or renames one. The dialog writes the AreaMng row itself and ends with OK
// only once the row is stored; the configuration tree then makes or renames the area object.
#include <QtWidgets/QDialog>

class CColorStatic;
class QLineEdit;
class QPushButton;

class CAreaAddDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAddMode = 0;
    static constexpr int kRenameMode = 1;
    static constexpr int kNameMaxChars = 32;

    explicit CAreaAddDlg(QWidget* parent = nullptr);

    // Set by the caller before the run; m_areaId is the new area's id after an add.
    QString m_areaName;
    QString m_parentAreaName;
    int m_mode = kAddMode;
    int m_parentAreaId = 0;
    int m_areaId = 0;

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* ParentEdit() const { return m_parentEdit; }

    void OnInitDialog();
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool WriteRow();

    CColorStatic* m_group = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_parentEdit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
};
