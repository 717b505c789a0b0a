#include "config/TServerScanfDlg.h"

#include "Style/CSortListCtrl.h"
#include "config/TAddServerDlg.h"
#include "foundation/DialogUnits.h"
#include "foundation/TextTable.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QPushButton>

TServerScanfDlg::TServerScanfDlg(TConfigTree* tree, LanSearchSetting setting)
    : QDialog(nullptr), m_tree(tree), m_setting(std::move(setting)) {
    setFixedSize(DialogUnitSize(449, 306));
    InitControls();
}

TServerScanfDlg::~TServerScanfDlg() { StopSearch(); }

// ui-text-ids: 10561 10562 10563 10568
void TServerScanfDlg::InitControls() {
    setWindowTitle(GetLangText(10561));
    m_list = new CSortListCtrl(this, 1144);
    m_list->setGeometry(DialogUnitRect(4, 0, 438, 281));
    m_list->SetHeadings(GetLangText(10568));
    m_list->LoadColumnInfo(10);
    m_list->Init();
    m_searchButton = new QPushButton(GetLangText(10562), this);
    m_searchButton->setGeometry(DialogUnitRect(114, 288, 80, 14));
    m_addButton = new QPushButton(GetLangText(10563), this);
    m_addButton->setGeometry(DialogUnitRect(255, 287, 74, 14));
    // Neither is the default button: Enter must not start a search or add by accident.
    m_searchButton->setAutoDefault(false);
    m_addButton->setAutoDefault(false);
    connect(m_searchButton, &QPushButton::clicked, this, &TServerScanfDlg::OnSearch);
    connect(m_addButton, &QPushButton::clicked, this, &TServerScanfDlg::OnAddDevices);
    // Without the device manager's tree there is no area to add to.
    m_addButton->setEnabled(m_tree != nullptr);
}

void TServerScanfDlg::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_stop = false;
    m_threadEnded = false;
    // Nothing is sent here: the first request leaves when the operator presses Search.
    m_thread = std::thread([this] { RecvThread(); });
}

bool TServerScanfDlg::event(QEvent* e) {
    if (e->type() == QEvent::Show) OnInitDialog();
    if (DispatchMsgEvent(this, e)) return true;
    return QDialog::event(e);
}

LPARAM TServerScanfDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() != WM_NETSEARCH_REPLY) return 0;
    if (msg.lParam() >= 0 && msg.lParam() <= 2) OnReply(static_cast<lansearch::ReplyForm>(msg.lParam()));
    return 1;
}

void TServerScanfDlg::closeEvent(QCloseEvent* e) {
    StopSearch();
    QDialog::closeEvent(e);
}

// Esc, Enter, the close box and the add step all end here: the search stops before the dialog goes.
void TServerScanfDlg::done(int result) {
    StopSearch();
    QDialog::done(result);
}

bool TServerScanfDlg::HasRowWithAddress(const QString& address) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->text(lansearch::kAddressColumn) == address) return true;
    return false;
}

void TServerScanfDlg::OnReply(lansearch::ReplyForm form) {
    std::unique_ptr<lansearch::Reply> reply;
    {
        std::lock_guard lock(m_queueLock[int(form)]);
        if (m_queue[int(form)].empty()) return;
        reply = std::move(m_queue[int(form)].front());
        m_queue[int(form)].pop_front();
    }
    const auto row = lansearch::ReplyToRow(*reply);
    // One row per address: the first reply wins, whatever its form.
    if (!row || HasRowWithAddress(row->address)) return;
    m_list->setUpdatesEnabled(false);
    const int index = m_list->AddItem(lansearch::RowColumns(*row, m_list->topLevelItemCount() + 1));
    if (form == lansearch::ReplyForm::C) m_list->SetItemData(index, quint32(row->userValue));
    m_list->setUpdatesEnabled(true);
    if (TAddServerDlg::IsDeviceAddressUsed(row->address, row->devicePort))
        m_list->topLevelItem(index)->setCheckState(0, Qt::Checked);
}
