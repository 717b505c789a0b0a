/*
 * Edits copies of a pin's values in the dialog's public members and never touches a pin itself.
 * OnInitDialog() carries the members into the controls once, on the first show or DoModal(). Icon
 * and colour choices go into the members as soon as they are made, while the name is read back
 * only in OnOK(). After a cancel the members can therefore hold changes, and the caller must use
 * them only after IDOK.
 */
#include "emap/CMapPinCfg.h"

#include "Style/CColorBtn.h"
#include "Style/CColorBtnDlg.h"
#include "Style/EnableGroupBoxControls.h"
#include "emap/CMapIcoSelDlg.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// Template 249 is laid out in dialog units; the default dialog font makes one 1.5 x 1.625 px.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

QLabel* Label(QWidget* parent, const QRect& rect) {
    auto* label = new QLabel(parent);
    label->setGeometry(rect);
    return label;
}
}  // namespace

// Creates and places the controls without texts or values, because the caller sets the members
// only after construction. The icon set is kept by reference and must outlive the dialog.
CMapPinCfg::CMapPinCfg(const MapPinIconSet& icons, QWidget* parent) : QDialog(parent), m_icons(icons) {
    setFixedSize(Dlu(0, 0, 236, 234).size());
    // Behind every other control, and never shown: it only marks which controls the edit flag rules.
    m_group = new QGroupBox(this);
    // The box ends at 210 dialog units and the buttons start at 213, so OK and Cancel lie outside
    // it and stay usable when the fields are disabled.
    m_group->setGeometry(Dlu(7, 2, 222, 208));
    m_group->hide();
    m_pinLabel = Label(this, Dlu(10, 10, 44, 8));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(Dlu(56, 14, 166, 2));
    m_nameLabel = Label(this, Dlu(10, 29, 44, 8));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setGeometry(Dlu(56, 26, 166, 14));
    m_nameEdit->setMaxLength(kMaxNameLength);
    m_lookLabel = Label(this, Dlu(10, 56, 44, 8));
    m_iconButton = new CColorBtn(this);
    m_iconButton->setGeometry(Dlu(56, 43, 32, 32));
    m_colourLabel = Label(this, Dlu(102, 56, 50, 8));
    m_colorButton = new CColorBtn(this);
    m_colorButton->setGeometry(Dlu(154, 43, 32, 32));
    m_boundLabel = Label(this, Dlu(10, 82, 50, 8));
    m_channelLabel = Label(this, Dlu(61, 82, 160, 8));
    m_ok = new QPushButton(this);
    m_ok->setGeometry(Dlu(56, 213, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setGeometry(Dlu(136, 213, 50, 14));
    connect(m_iconButton, &QPushButton::clicked, this, &CMapPinCfg::OnIconButton);
    connect(m_colorButton, &QPushButton::clicked, this, &CMapPinCfg::OnColorButton);
    connect(m_ok, &QPushButton::clicked, this, &CMapPinCfg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMapPinCfg::OnInitDialog() {
    // DoModal() and showEvent() both come here; a second run would overwrite what has been typed.
    if (m_initialised) return;
    m_initialised = true;
    m_ok->setText(GetLangText(10293));
    m_cancel->setText(GetLangText(10294));
    m_pinLabel->setText(GetLangText(10595));
    m_nameLabel->setText(GetLangText(10596));
    m_lookLabel->setText(GetLangText(10597));
    m_colourLabel->setText(GetLangText(10598));
    m_boundLabel->setText(GetLangText(10599));
    setWindowTitle(GetLangText(10594));
    m_nameEdit->setText(m_strName.left(kMaxNameLength));
    m_channelLabel->setText(m_strChannel);
    EnableGroupBoxControls(m_group, m_bEditable);
    m_iconButton->SetImage(m_strIconPath);
    m_colorButton->SetColor(m_textColor);
    // Made only now, so Picker() is null until the dialog is initialised. As the picker's parent,
    // this dialog receives its clicks and deletes it.
    m_picker = new CMapIcoSelDlg(m_icons, this);
    m_picker->hide();
}

void CMapPinCfg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

int CMapPinCfg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Opens the picker right below the icon button, its left edge 10 pixels left of the look label.
// The picker is a window of its own, hence the screen coordinates.
void CMapPinCfg::OnIconButton() {
    if (!m_picker) return;
    const QPoint labelTopLeft = m_lookLabel->mapToGlobal(QPoint(0, 0));
    const QPoint buttonBottom = m_iconButton->mapToGlobal(QPoint(0, m_iconButton->height()));
    m_picker->move(labelTopLeft.x() - 10, buttonBottom.y());
    m_picker->show();
}

// The chooser starts from black whatever the current colour is; a cancelled or invalid choice
// keeps the old one.
void CMapPinCfg::OnColorButton() {
    const auto chosen = CColorBtnDlg::ChooseColour(QColor(0, 0, 0), this);
    if (!chosen || !chosen->isValid()) return;
    m_textColor = RGBRef(chosen->red(), chosen->green(), chosen->blue());
    m_colorButton->SetColor(m_textColor);
}

void CMapPinCfg::OnOK() {
    m_strName = m_nameEdit->text();
    accept();
}

bool CMapPinCfg::event(QEvent* e) { return DispatchMsgEvent(this, e) || QDialog::event(e); }

LPARAM CMapPinCfg::OnMessage(const MsgEvent& msg) {
    if (msg.message() != WM_ICONCELL_CLICKED) return 0;
    const int index = int(msg.wParam());
    // Only the picker's cells send it; an index it could not have sent is ignored.
    if (index < 0 || index >= int(m_icons.files.size())) return 0;
    // Path and index must change together: the map view draws the pin from the path but stores the
    // index.
    m_strIconPath = m_icons.IconPath(index);
    m_iconButton->SetImage(m_strIconPath);
    if (m_picker) m_picker->hide();
    m_nIconIndex = index;
    return 0;
}
