/*
 * Runs the small dialog that names a new area or renames an existing one. The caller fills the
 * public members first; OnInitDialog copies them into the fields once, and OnOK checks the typed
 * name, puts it back into m_areaName and has WriteRow store it. The dialog is accepted only when
 * the write succeeds, so after an accepted add m_areaId holds the new row's id.
 */
#include "config/CAreaAddDlg.h"

#include "Style/CColorStatic.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
QLineEdit* Edit(QWidget* parent, const QRect& rect) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(rect);
    return edit;
}
}  // namespace

// ui-text-ids: 10385 10386 10387 10293 10294
CAreaAddDlg::CAreaAddDlg(QWidget* parent) : QDialog(parent) {
    setFixedSize(DialogUnitSize(248, 88));
    m_group = CColorStatic::Create(this, GetLangText(10385), 0);
    m_group->setGeometry(DialogUnitRect(7, 4, 234, 54));
    auto* nameLabel = new QLabel(GetLangText(10386), this);
    nameLabel->setGeometry(DialogUnitRect(18, 20, 70, 10));
    m_nameEdit = Edit(this, DialogUnitRect(92, 18, 140, 13));
    m_nameEdit->setMaxLength(kNameMaxChars);
    auto* parentLabel = new QLabel(GetLangText(10387), this);
    parentLabel->setGeometry(DialogUnitRect(18, 38, 70, 10));
    m_parentEdit = Edit(this, DialogUnitRect(92, 36, 140, 13));
    m_parentEdit->setReadOnly(true);
    m_ok = new QPushButton(GetLangText(10293), this);
    m_ok->setGeometry(DialogUnitRect(122, 66, 54, 15));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(GetLangText(10294), this);
    m_cancel->setGeometry(DialogUnitRect(186, 66, 54, 15));
    connect(m_ok, &QPushButton::clicked, this, &CAreaAddDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CAreaAddDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

// ui-text-ids: 10224 10235
void CAreaAddDlg::OnInitDialog() {
    // Both showEvent and OnOK call this, so a second call must not overwrite what the operator has
    // typed.
    if (m_initialised) return;
    m_initialised = true;
    m_group->SetGroupFrame();
    m_group->SetTransparent(false);
    if (m_mode == kAddMode) setWindowTitle(GetLangText(10224));
    if (m_mode == kRenameMode) setWindowTitle(GetLangText(10235));
    // A stored name longer than the typing limit is shown whole, so the rename never cuts it.
    if (m_areaName.size() > kNameMaxChars) m_nameEdit->setMaxLength(int(m_areaName.size()));
    m_nameEdit->setText(m_areaName);
    m_parentEdit->setText(m_parentAreaName);
}

// ui-text-ids: 10815 10122 10544 10701 10292 11127
void CAreaAddDlg::OnOK() {
    // Fills the fields if OK is run before the dialog was ever shown; otherwise the name would
    // read as empty.
    OnInitDialog();
    const QString name = m_nameEdit->text();
    auto refuse = [this](const QString& message, int caption) {
        MyMessageBox(message, GetLangText(caption), MB_OK, this).DoModal();
    };
    if (name.isEmpty()) return refuse(GetLangText(10815), 10122);
    if (HasForbiddenChar(name)) return refuse(GetLangText(10544) + GetLangText(10701), 10292);
    // Reachable when a longer stored name raised the field's limit: it is shown whole but must be
    // shortened to 32 characters before it is stored.
    if (name.size() > kNameMaxChars) return refuse(GetLangText(11127), 10292);
    m_areaName = name;
    if (WriteRow()) accept();
}

// A refused write has been shown by the database layer; the dialog stays open.
bool CAreaAddDlg::WriteRow() {
    if (m_mode == kAddMode) {
        const qint64 id = ExecuteInsert(QStringLiteral("insert into AreaMng(AreaName,ParentAreaID) values(?,?)"),
                                        {m_areaName, m_parentAreaId});
        // A negative id means the insert failed; m_areaId then keeps its value.
        if (id < 0) return false;
        m_areaId = int(id);
        return true;
    }
    if (m_mode == kRenameMode)
        return ExecuteSQL(QStringLiteral("update AreaMng set AreaName = ? where AreaID = ? "), {m_areaName, m_areaId});
    // In a mode other than add or rename there is nothing to write, and OK simply closes the
    // dialog.
    return true;
}
