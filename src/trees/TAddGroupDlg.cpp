/*
 * Builds the group dialog in code, fills its controls from the public members the first time it is
 * shown, and on OK copies the controls back into those members. The checks then run in order, and
 * the first that fails shows its message and leaves the dialog open. The caller has to set the
 * members before the dialog is shown, since later changes to them no longer reach the controls.
 */
#include "trees/TAddGroupDlg.h"

#include "Style/CColorStatic.h"
#include "Style/ComboText.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
QLabel* Label(QWidget* parent, int textId, const QRect& rect) {
    auto* label = new QLabel(GetLangText(textId), parent);
    label->setGeometry(rect);
    return label;
}
}  // namespace

// ui-text-ids: 10771 10774 10785 10269 10786 10787 10293 10294 10621
TAddGroupDlg::TAddGroupDlg(QWidget* parent) : QDialog(parent) {
    setFixedSize(DialogUnitSize(233, 153));
    m_groupBox = CColorStatic::Create(this, GetLangText(10771), 0);
    m_groupBox->setGeometry(DialogUnitRect(7, 4, 219, 12));
    m_groupBox->SetTransparent(false);
    Label(this, 10774, DialogUnitRect(20, 24, 60, 10));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setGeometry(DialogUnitRect(84, 22, 130, 14));
    m_nameEdit->setMaxLength(kNameMaxChars);
    Label(this, 10785, DialogUnitRect(20, 46, 60, 10));
    m_dwellEdit = new QLineEdit(this);
    m_dwellEdit->setGeometry(DialogUnitRect(84, 44, 100, 14));
    Label(this, 10269, DialogUnitRect(188, 46, 30, 10));
    Label(this, 10786, DialogUnitRect(20, 68, 60, 10));
    m_layoutCombo = new QComboBox(this);
    m_layoutCombo->setGeometry(DialogUnitRect(84, 66, 130, 14));
    m_circleCheck = new QCheckBox(GetLangText(10787), this);
    m_circleCheck->setGeometry(DialogUnitRect(84, 90, 130, 12));
    m_ok = new QPushButton(GetLangText(10293), this);
    m_ok->setGeometry(DialogUnitRect(60, 128, 50, 16));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(GetLangText(10294), this);
    m_cancel->setGeometry(DialogUnitRect(124, 128, 50, 16));
    // OK goes through OnOK and not straight to accept(), so the checks run in view mode too.
    connect(m_ok, &QPushButton::clicked, this, &TAddGroupDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    FillComboFromText(m_layoutCombo, GetLangText(10621));
}

void TAddGroupDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

// ui-text-ids: 10768 10770
void TAddGroupDlg::OnInitDialog() {
    // Runs once: showing the dialog again, or the call from OnOK, would otherwise put the members'
    // old values over what the user typed.
    if (m_initialised) return;
    m_initialised = true;
    // A mode other than kViewMode counts as modify, for the title as well as for the controls.
    const bool view = m_mode == kViewMode;
    setWindowTitle(GetLangText(view ? 10770 : 10768));
    m_nameEdit->setEnabled(!view);
    m_dwellEdit->setEnabled(!view);
    m_layoutCombo->setEnabled(!view);
    // A group without channels cannot be made to take part here.
    m_circleCheck->setEnabled(!view && m_channelCount != 0);
    SelectComboByValue(m_layoutCombo, m_layout);
    m_nameEdit->setText(m_name.left(kNameMaxChars));
    m_dwellEdit->setText(m_dwellText);
    m_circleCheck->setChecked(m_circle != 0);
}

bool TAddGroupDlg::Refuse(const QString& message) {
    MyMessageBox(message, GetLangText(10292), MB_OK, this).DoModal();
    return false;
}

// ui-text-ids: 10816 10701 11127 10817 10818
void TAddGroupDlg::OnOK() {
    // Needed when OK is run on a dialog that was not shown yet: without it the empty controls
    // would be read back over the caller's members.
    OnInitDialog();
    m_name = m_nameEdit->text();
    m_dwellText = m_dwellEdit->text();
    m_circle = m_circleCheck->isChecked() ? 1 : 0;
    if (m_name.isEmpty()) return void(Refuse(GetLangText(10816)));
    if (HasForbiddenChar(m_name)) return void(Refuse(GetLangText(10774) + GetLangText(10701)));
    if (m_name.size() > kNameMaxChars) return void(Refuse(GetLangText(11127)));
    if (m_dwellText.isEmpty()) return void(Refuse(GetLangText(10817)));
    // The limit itself passes: 10 is accepted, 9 is refused. m_dwellText stays the text as typed,
    // so the caller still has to turn it into a number.
    if (LeadingInt(m_dwellText) < kMinDwell) return void(Refuse(GetLangText(10818)));
    // Read only after the checks, so a refused OK leaves m_layout alone, while the name, dwell
    // text and circle flag have already taken the new input.
    m_layout = ComboEntryValue(m_layoutCombo->currentIndex() < 0 ? QString() : m_layoutCombo->currentText());
    accept();
}
