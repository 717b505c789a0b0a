#include "config/TServerScanfDlg.h"

#include "Style/CSortListCtrl.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/TextTable.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <iterator>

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

namespace {
// A device's address with its device port as a number, so "08000" and "8000" are one key.
QString StoredAddressKey(const QString& address, const QString& port) {
    return address + QLatin1Char('\n') + QString::number(port.trimmed().toInt());
}
}  // namespace

void TServerScanfDlg::LoadStoredAddresses() {
    m_storedAddresses.clear();
    Recordset rows = OpenRecordset(QStringLiteral("select DevIP, DevPort from DevMng"));
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext())
        m_storedAddresses.insert(StoredAddressKey(VariantToString(rows.Field("DevIP")), VariantToString(rows.Field("DevPort"))));
}

void TServerScanfDlg::OnReply(lansearch::ReplyForm form) {
    std::deque<std::unique_ptr<lansearch::Reply>> batch;
    bool more = false;
    {
        std::lock_guard lock(m_queueLock[int(form)]);
        auto& queue = m_queue[int(form)];
        const size_t take = std::min(queue.size(), size_t(kRepliesPerMessage));
        std::move(queue.begin(), queue.begin() + take, std::back_inserter(batch));
        queue.erase(queue.begin(), queue.begin() + take);
        more = !queue.empty();
    }
    if (batch.empty()) return;
    m_list->setUpdatesEnabled(false);
    for (const auto& reply : batch) ListReply(form, *reply);
    m_list->setUpdatesEnabled(true);
    if (more) PostMsg(this, WM_NETSEARCH_REPLY, 0, int(form));
}

void TServerScanfDlg::ListReply(lansearch::ReplyForm form, const lansearch::Reply& reply) {
    const auto row = lansearch::ReplyToRow(reply);
    // One row per address: the first reply wins, whatever its form.
    if (!row || m_listedAddresses.size() >= kMaxRows || m_listedAddresses.contains(row->address)) return;
    m_listedAddresses.insert(row->address);
    const int index = m_list->AddItem(lansearch::RowColumns(*row, m_list->topLevelItemCount() + 1));
    if (form == lansearch::ReplyForm::C) m_list->SetItemData(index, quint32(row->userValue));
    if (m_storedAddresses.contains(StoredAddressKey(row->address, row->devicePort)))
        m_list->topLevelItem(index)->setCheckState(0, Qt::Checked);
}
