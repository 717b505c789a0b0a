/*
 * Lists finished files and plays or deletes them. The rows are the only record kept here, and the
 * full path in column 2 identifies a file: it bars a second row for the same path and is what gets
 * played or removed from disk. A double click leads to the player view; the context menu leads
 * through OnCommand, which gathers row numbers, to DeleteRows, which deletes the files, then their
 * rows, and reports the new count to the main window.
 */
#include "playback/CDownLoadedDlg.h"

#include "playback/CDlgPlayBackX.h"
#include "playback/CKVPlayerView.h"
#include "playback/CSortListCtrl.h"
#include "playback/MyMessageBox.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

namespace quaylet {

// A megabyte is 1024 * 1024 bytes here: 1572864 gives "1.5 MB", and 50000 gives "0.0 MB".
QString FinishedSizeText(qint64 bytes) { return QString::asprintf("%.1f MB", double(bytes) / 1048576.0); }

// playback-text-ids: 10024 10028 10029
CDownLoadedDlg::CDownLoadedDlg(QWidget* parent) : QFrame(parent), m_list(new CSortListCtrl(this)) {
    setObjectName(QStringLiteral("CDownLoadedDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    m_list->setObjectName(QStringLiteral("1024"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({GetPlaybackText(10024), GetPlaybackText(10028), GetPlaybackText(10029)});
    m_list->header()->resizeSection(0, 650);
    m_list->header()->resizeSection(1, 100);
    m_list->header()->resizeSection(2, 400);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The path is what tells two files of one name apart: cut, it keeps both ends (its folder
    // and its name) and shows whole in the row's tooltip.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row is looked up at the click, because deletions shift the rows that follow.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { PlayRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &CDownLoadedDlg::ShowContextMenu);
}

void CDownLoadedDlg::resizeEvent(QResizeEvent*) { m_list->setGeometry(contentsRect()); }

int CDownLoadedDlg::Count() const { return m_list->GetItemCount(); }

int CDownLoadedDlg::RowOfPath(const QString& path) const {
    // The texts are compared exactly, so one file spelled with other slashes or letter case counts
    // as a different path.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetItemText(row, 2) == path) return row;
    return -1;
}

int CDownLoadedDlg::AddFinishedRow(const QString& path, qint64 size) {
    if (RowOfPath(path) >= 0) return -1;
    const int row = m_list->AddItem(m_list->GetItemCount(), QFileInfo(path).fileName());
    m_list->SetItemText(row, 1, FinishedSizeText(size));
    // The path is stored as given, for RowOfPath and DeleteRows work on this text; just the
    // tooltip turns it into the system's notation.
    m_list->SetItemText(row, 2, path);
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        for (int column = 0; column < 3; ++column) item->setToolTip(column, QDir::toNativeSeparators(path));
    return m_list->GetItemCount();
}

bool CDownLoadedDlg::SelectFinishedPath(const QString& path) {
    const int row = RowOfPath(path);
    if (row < 0) return false;
    m_list->setFocus();
    // An earlier selection is dropped so that this row alone is selected, and a following delete
    // command cannot take others with it.
    m_list->clearSelection();
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    item->setSelected(true);
    m_list->setCurrentItem(item);
    m_list->scrollToItem(item);
    return true;
}

bool CDownLoadedDlg::SelectFinishedName(const QString& name) {
    bool found = false;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemText(row, 0) != name) continue;
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        // Earlier selections stay, so repeated calls can gather several names. Files of one name
        // in two folders are both selected, and the view ends at the last match.
        item->setSelected(true);
        m_list->scrollToItem(item);
        found = true;
    }
    return found;
}

void CDownLoadedDlg::PlayRow(int row) {
    if (row < 0 || row >= m_list->GetItemCount() || !m_playerView) return;
    m_playerView->PlayLocalFile(m_list->GetItemText(row, 2));
}

// playback-text-ids: 10093 10094
void CDownLoadedDlg::ShowContextMenu(const QPoint& at) {
    // Off the rows there is no menu, so deleting all also needs a click on some row.
    if (!m_list->itemAt(at)) return;
    QMenu menu(this);
    menu.addAction(GetPlaybackText(10093))->setData(int(kDeleteSelected));
    menu.addAction(GetPlaybackText(10094))->setData(int(kDeleteAll));
    if (QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at))) OnCommand(chosen->data().toInt());
}

// playback-text-ids: 10080 10009
void CDownLoadedDlg::OnCommand(int command) {
    QList<int> rows;
    if (command == kDeleteSelected) {
        // Rows are gathered in ascending order, which DeleteRows relies on. Selected files are
        // deleted without a question; deleting all asks first.
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            if (m_list->topLevelItem(row)->isSelected()) rows.append(row);
        DeleteRows(rows, false);
    } else if (command == kDeleteAll) {
        if (MyMessageBox(GetPlaybackText(10080), GetPlaybackText(10009), kBoxOkCancel, this).DoModal() != kBoxResultFirst)
            return;
        for (int row = 0; row < m_list->GetItemCount(); ++row) rows.append(row);
        DeleteRows(rows, true);
    }
}

// A row goes when its file was deleted or is gone already; a file that cannot be deleted keeps
// its row and is reported.
// playback-text-ids: 10081 10082
void CDownLoadedDlg::DeleteRows(const QList<int>& rows, bool all) {
    QList<int> gone;
    QString lastFailedPath;
    // Rows are only noted in this loop and stay in place, so the numbers in the list remain valid
    // while the paths are read.
    for (int row : rows) {
        const QString path = m_list->GetItemText(row, 2);
        QFile file(path);
        if (!file.exists() || file.remove()) {
            gone.append(row);
        } else {
            lastFailedPath = path;
            QThread::msleep(1);
        }
    }
    // Deleting from the end keeps the remaining numbers right: with rows 1 and 3 gone, removing 1
    // first would turn 3 into 2.
    for (auto it = gone.crbegin(); it != gone.crend(); ++it) m_list->DeleteItem(*it);
    // The count is reported before the failure box opens, so the main window is up to date while
    // the box waits.
    if (m_playerView && m_playerView->MainWindow()) m_playerView->MainWindow()->SetDownloadedCount(Count());
    if (lastFailedPath.isEmpty()) return;
    // The path is named just for a single selected row. Several rows, or deleting all even with
    // one row listed, get the general text.
    const QString message = (!all && rows.size() == 1)
                                ? GetPlaybackText(10081).replace(QLatin1String("%s"), QDir::toNativeSeparators(lastFailedPath))
                                : GetPlaybackText(10082);
    MyMessageBox(message, GetPlaybackText(10009), kBoxOk, this).DoModal();
}

}  // namespace quaylet
