#pragma once
// The properties of one pin: its name, its icon (picked from the icon set) and the colour of
// its name, and, read only, the channel it shows. Outside edit mode every field is disabled.
// The caller fills the members, runs the dialog and reads them back after OK.
#include "Style/ColorRef.h"
#include "emap/MapPinIconSet.h"
#include "platform/Messages.h"

#include <QtWidgets/QDialog>

class CColorBtn;
class CMapIcoSelDlg;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CMapPinCfg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 32;

    explicit CMapPinCfg(const MapPinIconSet& icons, QWidget* parent = nullptr);

    QString m_strIconPath;
    COLORREF m_textColor = RGBRef(255, 0, 0);
    int m_nIconIndex = 0;
    bool m_bEditable = false;
    QString m_strName;
    QString m_strChannel;

    // Fills the controls from the members (once; showing the dialog does it too).
    void OnInitDialog();
    // Runs the dialog modally: IDOK or IDCANCEL.
    int DoModal();

    void OnIconButton();
    void OnColorButton();
    void OnOK();
    LPARAM OnMessage(const MsgEvent& msg) override;

    QLineEdit* NameEdit() const { return m_nameEdit; }
    CColorBtn* IconButton() const { return m_iconButton; }
    CColorBtn* ColorButton() const { return m_colorButton; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* ChannelLabel() const { return m_channelLabel; }
    CMapIcoSelDlg* Picker() const { return m_picker; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;

private:
    const MapPinIconSet& m_icons;
    QGroupBox* m_group;
    QLabel* m_pinLabel;
    QLabel* m_nameLabel;
    QLabel* m_lookLabel;
    QLabel* m_colourLabel;
    QLabel* m_boundLabel;
    QLineEdit* m_nameEdit;
    CColorBtn* m_iconButton;
    CColorBtn* m_colorButton;
    QLabel* m_channelLabel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    CMapIcoSelDlg* m_picker = nullptr;
    bool m_initialised = false;
};
