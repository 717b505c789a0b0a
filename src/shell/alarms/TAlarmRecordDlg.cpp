#include "shell/alarms/TAlarmRecordDlg.h"

#include "Style/CColorStatic.h"
#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "foundation/DialogUnits.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/Messages.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <algorithm>

using namespace AlarmList;

namespace {

// The dialog template as designed, in dialog units, converted as the message box converts them.
const QSize kTemplateSize = DialogUnitSize(537, 302);
const QRect kFirstButton = DialogUnitRect(7, 16, 66, 14);
constexpr int kCloseSize = 20;

// ui-text-ids: 10085 10915 10149
constexpr int kColumnsText = 10085;
constexpr int kTitleText = 10915;
constexpr int kClearText = 10149;

void AddToRegisteredList(TAlarmRecordDlg* list, const _tagALARM_UINT& alarm) { list->AddAlarmRecord(&alarm); }

}  // namespace

bool AlarmList::HasOwnFilter(int alarmType) {
    for (const FilterButton& button : kFilterButtons)
        if (button.alarmType != 0 && button.alarmType == alarmType) return true;
    return false;
}

AlarmList::Layout AlarmList::ArrangeControls(const QRect& client, const QRect& firstButton) {
    Layout layout;
    const int w = firstButton.width(), h = firstButton.height();
    for (int i = 0; i < 5; ++i) layout.buttons[i] = QRect(firstButton.left(), 33 + i * (h + 20), w, h);
    layout.list = client.adjusted(w + 30, 33, -20, -20);
    return layout;
}

void RegisterAlarmList(TAlarmRecordDlg* list) {
    SetGlobalAlarmList(list);
    SetAlarmListAdder(AddToRegisteredList);
}

TAlarmRecordDlg::TAlarmRecordDlg(QWidget* parent, PopupSetting popupOnAlarm, size_t storeCapacity)
    : TBaseDialog(parent), m_store(storeCapacity), m_rows(m_store), m_popupOnAlarm(std::move(popupOnAlarm)) {
    setObjectName(QStringLiteral("TAlarmRecordDlg"));
    resize(kTemplateSize);
    CreateControls();
    // Centred over the screen, as a modeless pop-up of the main frame.
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

TAlarmRecordDlg::~TAlarmRecordDlg() {
    if (g_pAlarmRecordDlg == this) SetGlobalAlarmList(nullptr);
}

void TAlarmRecordDlg::CreateControls() {
    m_close = new CPngButton(this);
    m_close->LoadImage(SkinFile(QStringLiteral("vista\\close.png")), false);
    m_close->setGeometry(width() - kCloseSize - 6, 4, kCloseSize, kCloseSize);
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QPushButton::clicked, this, [this] { OnCommand(kClose); });

    // White on a band of its own: over the light background a transparent title could not be read.
    m_title = CColorStatic::Create(this, GetLangText(kTitleText), RGBRef(255, 255, 255));
    m_title->SetBkColor(RGBRef(11, 79, 138));
    m_title->setIndent(10);
    m_title->setGeometry(0, 0, width(), 28);
    m_close->raise();

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("AlarmList1580"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);  // the rows never differ; lets a burst stay cheap
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setStyleSheet(QStringLiteral("QTreeView { color: black; background: white; gridline-color: #c0c0c0; }"));
    m_list->setModel(&m_rows);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setMinimumSectionSize(0);  // the widths of the column text hold as written
    connect(m_list, &QWidget::customContextMenuRequested, this, &TAlarmRecordDlg::OpenRowMenu);
    SetColumns(GetLangText(kColumnsText));

    for (const FilterButton& spec : kFilterButtons) {
        auto* button = new QPushButton(GetLangText(spec.text), this);
        button->setAutoDefault(false);
        const int id = spec.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[id] = button;
    }
    auto* idle = new QPushButton(this);
    idle->hide();
    m_buttons[kIdle] = idle;

    // The template's width fits the English texts; longer translations widen the column of
    // buttons (and narrow the list) rather than clip.
    QRect firstButton = kFirstButton;
    for (const FilterButton& spec : kFilterButtons)
        firstButton.setWidth(std::max(firstButton.width(), m_buttons[spec.id]->sizeHint().width()));
    const Layout layout = ArrangeControls(rect(), firstButton);
    for (int i = 0; i < 5; ++i) m_buttons[kFilterButtons[i].id]->setGeometry(layout.buttons[i]);
    m_list->setGeometry(layout.list);
}

void TAlarmRecordDlg::SetColumns(const QString& definitions) {
    const std::vector<ListColumn> columns = ParseListColumns(definitions);
    m_rows.SetColumns(columns);
    for (int i = 0; i < int(columns.size()); ++i) m_list->setColumnWidth(i, columns[size_t(i)].width);
}

QPushButton* TAlarmRecordDlg::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

void TAlarmRecordDlg::AddAlarmRecord(const _tagALARM_UINT* alarm) {
    if (!alarm) return;
    std::vector<AlarmKey> dropped;
    const AlarmKey key = m_store.Add(*alarm, &dropped);
    for (const AlarmKey& gone : dropped) m_rows.RemoveKey(gone);
    // A record older than everything a full store keeps is dropped at once and gets no row.
    if (m_store.Find(key) && AlarmRecordStore::Matches(*alarm, m_filterType)) {
        if (m_rows.RowCount() >= kMaxRows) m_rows.RemoveRowAt(m_rows.RowCount() - 1);
        m_rows.InsertTop(key);
    }
    if (isVisible() || !m_popupOnAlarm || !m_popupOnAlarm()) return;
    if (HasOwnFilter(alarm->AlarmType)) ApplyFilter(alarm->AlarmType);
    // Shown by the alarm, not by the operator: the keyboard stays where they type.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    showNormal();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TAlarmRecordDlg::FilterByType(int alarmType) { m_rows.Reset(m_store.Newest(alarmType, kMaxRows)); }

void TAlarmRecordDlg::ApplyFilter(int alarmType) {
    FilterByType(alarmType);
    m_filterType = alarmType;
}

void TAlarmRecordDlg::RemoveRow(int row) {
    if (row < 0 || row >= m_rows.RowCount()) return;
    m_store.Remove(m_rows.KeyAt(row));
    m_rows.RemoveRowAt(row);
}

void TAlarmRecordDlg::OnCommand(int id) {
    for (const FilterButton& button : kFilterButtons)
        if (button.id == id) return ApplyFilter(button.alarmType);
    switch (id) {
    case kClose: hide(); break;
    case kCmdClear: ClearAll(); break;
    case kCmdStopAlarm: PostMsg(MainWindow(), WM_STOP_ALARM, 0, 0); break;
    default: break;  // the idle button
    }
}

void TAlarmRecordDlg::OpenRowMenu(const QPoint& viewportPos) {
    m_clickedRow = m_list->indexAt(viewportPos).row();
    if (m_clickedRow < 0) return;
    CMyMenu menu(100, 25, this);
    if (!menu.CreatePopupMenu()) return;
    MenuItemData clear;
    clear.text = GetLangText(kClearText);
    menu.AppendMenu(MF_OWNERDRAW, kCmdClear, &clear);
    const int command = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, QCursor::pos(), this);
    if (command) OnCommand(command);
}

void TAlarmRecordDlg::ClearAll() {
    // Clears the whole list, not only the clicked row, and silences the alarm.
    m_store.Clear();
    m_rows.Reset({});
    m_clickedRow = -1;
    PostMsg(MainWindow(), WM_STOP_ALARM, 0, 0);
}

QWidget* TAlarmRecordDlg::MainWindow() const { return parentWidget() ? parentWidget()->window() : nullptr; }

void TAlarmRecordDlg::closeEvent(QCloseEvent* event) {
    // Never destroyed by the operator: closing hides it, and the kept alarms stay.
    event->ignore();
    hide();
}

void TAlarmRecordDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    TBaseDialog::keyPressEvent(event);
}

void TAlarmRecordDlg::resizeEvent(QResizeEvent* event) {
    // Square corners: the base dialog's rounded shape is not applied.
    QDialog::resizeEvent(event);
}
