/*
 * Lists the recordings a search found and starts their playback or download. A fill runs as
 * BeginFill, one AddFileListEntry per file, then EndFill. Each row carries what the later actions
 * need, in its texts, two of them in hidden columns, and in a user value holding the kind of
 * source. A double click picks the way to play by that kind; a right click notes the row, from
 * which OnDownload then reads its arguments.
 */
#include "playback/CFileListDlg.h"

#include "playback/CKVPlayerView.h"
#include "playback/CSortListCtrl.h"
#include "playback/DeviceRecordRows.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QDateTime>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

namespace quaylet {

namespace {

constexpr int kDoubleClickGuardSeconds = 2;

// Created at first use and shared by all dialogs, so a clock can be set before the first one
// exists.
std::function<qint64()>& Clock() {
    static std::function<qint64()> clock;
    return clock;
}

qint64 NowSeconds() { return Clock() ? Clock()() : QDateTime::currentSecsSinceEpoch(); }

struct Column {
    int textCode;  // 0: the header is the literal
    const char* literal;
    int width;
};
// The order must match FileListColumns and the column numbers used below. The two columns of width
// 0 are hidden, not left out: double click and download read their texts.
const Column kColumns[CFileListDlg::kColumnCount] = {
    {10024, "", 300}, {10016, "", 100}, {10025, "", 150}, {10026, "", 150},        {10027, "", 150},
    {10028, "", 100}, {10029, "", 650}, {0, "RecFileID", 0}, {0, "RecvFileList", 0},
};

}  // namespace

void CFileListDlg::SetClock(std::function<qint64()> clock) { Clock() = std::move(clock); }

// The guard time starts at creation, so a double click in the first two seconds is ignored too.
CFileListDlg::CFileListDlg(QWidget* parent)
    : QFrame(parent), m_list(new CSortListCtrl(this)), m_lastDoubleClick(NowSeconds()) {
    setObjectName(QStringLiteral("CFileListDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    QStringList headers;
    for (const Column& column : kColumns)
        headers << (column.textCode ? GetPlaybackText(column.textCode) : QString::fromLatin1(column.literal));
    m_list->setColumnCount(kColumnCount);
    m_list->setHeaderLabels(headers);
    for (int i = 0; i < kColumnCount; ++i) {
        m_list->setColumnWidth(i, kColumns[i].width);
        if (kColumns[i].width == 0) m_list->setColumnHidden(i, true);
    }
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setRootIsDecorated(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnRowDoubleClicked(m_list->indexOfTopLevelItem(item)); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &CFileListDlg::ShowRowMenu);
}

void CFileListDlg::resizeEvent(QResizeEvent*) { m_list->setGeometry(contentsRect()); }

void CFileListDlg::keyPressEvent(QKeyEvent* event) {
    // Returning without the base class keeps the key accepted here. Passed on, it could reach the
    // enclosing QDialog, where Escape rejects the dialog and Enter presses its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QFrame::keyPressEvent(event);
}

void CFileListDlg::BeginFill() {
    m_list->clear();
    // Painting stops while rows are added. Each call needs its EndFill, or the list stays frozen
    // on the screen.
    m_list->setUpdatesEnabled(false);
}

void CFileListDlg::EndFill() {
    m_list->setUpdatesEnabled(true);
    // The record kind and its source ("All recordings(Remote)") are longer than the column's first
    // width, in some languages much longer: the column grows to show them whole.
    constexpr int kKindColumn = 2;
    const int firstWidth = m_list->columnWidth(kKindColumn);
    m_list->resizeColumnToContents(kKindColumn);
    // Fitting to the contents can also shrink the column, so the former width is put back: at 150,
    // texts needing 210 widen it to 210, and a later fill needing 120 leaves it there.
    if (m_list->columnWidth(kKindColumn) < firstWidth) m_list->setColumnWidth(kKindColumn, firstWidth);
}

void CFileListDlg::AddFileListEntry(const nvr::RemoteFileEntry& entry) {
    const QStringList columns = FileListColumns(entry, &GetPlaybackText);
    const int row = m_list->AddItem(m_list->GetItemCount(), columns[0]);
    for (int column = 1; column < kColumnCount; ++column) m_list->SetItemText(row, column, columns[column]);
    // The kind is not among the shown texts; OnRowDoubleClicked reads it back from here.
    if (CSortItem* item = m_list->GetItemData(row)) item->userValue = static_cast<qintptr>(entry.sourceKind);
}

void CFileListDlg::OnRowDoubleClicked(int row) {
    if (row < 0 || row >= m_list->GetItemCount() || !m_playerView) return;
    const qint64 now = NowSeconds();
    // After a double click at second 100, one at 101 is dropped and one at 102 accepted. A dropped
    // one does not restart the wait.
    if (now - m_lastDoubleClick < kDoubleClickGuardSeconds) return;
    m_lastDoubleClick = now;
    const CSortItem* item = m_list->GetItemData(row);
    const int kind = item ? static_cast<int>(item->userValue) : 0;
    if (kind == nvr::kAccessDevice) {
        // Start and end are read back from the displayed texts, so the format of columns 3 and 4
        // must stay one that ReadLocalTimeText understands.
        m_playerView->PlayDeviceRecord(m_list->GetItemText(row, 8), ReadLocalTimeText(m_list->GetItemText(row, 3)),
                                       ReadLocalTimeText(m_list->GetItemText(row, 4)));
    } else if (kind == nvr::kPcNvr || kind == nvr::kLinuxNvr) {
        // Every row names a file on its recorder, whatever its size: it plays only through that
        // recorder, never as a local path or a URL the recorder chose.
        if (m_playerView->IsSearchIdle()) m_playerView->PlayNvrFile(kind, m_list->GetItemText(row, 6));
    }
}

void CFileListDlg::ShowRowMenu(const QPoint& at) {
    QTreeWidgetItem* item = m_list->itemAt(at);
    // Noted before the menu opens, because OnDownload takes no argument and reads the row from
    // this member.
    m_nRightClickRow = item ? m_list->indexOfTopLevelItem(item) : -1;
    if (m_nRightClickRow < 0) return;
    QMenu menu(this);
    QAction* download = menu.addAction(GetPlaybackText(10033));
    download->setData(kDownloadCommand);
    if (menu.exec(m_list->viewport()->mapToGlobal(at)) == download) OnDownload();
}

void CFileListDlg::OnDownload() {
    const int row = m_nRightClickRow;
    // The list can be cleared or refilled while the menu is open, so the noted row is checked
    // against the present count.
    if (!m_playerView || row < 0 || row >= m_list->GetItemCount()) return;
    const QString name = m_list->GetItemText(row, 6);
    // A row whose column 7 is not "0" is requested with its texts from columns 5 and 8 as well;
    // the others go by name alone.
    if (m_list->GetItemText(row, 7) != QLatin1String("0"))
        m_playerView->StartDownload(name, m_list->GetItemText(row, 5), 1, m_list->GetItemText(row, 8));
    else
        m_playerView->StartDownload(name, QString(), 0, QString());
}

}  // namespace quaylet
