/*
 * Keeps a table of the running downloads in step with the rows of the list that shows them. A task
 * enters both together; its progress reports change just the table, and a one-second timer copies
 * what rose into the list. Removing a row renumbers the tasks below it, so rows must go through
 * the dialog and not straight from the list. The row menu's commands arrive as messages, which
 * drop the row and then have the player view stop the download.
 */
#include "playback/CDownLoadDlg.h"

#include "playback/CDlgPlayBackX.h"
#include "playback/CDownLoadList.h"
#include "playback/CKVPlayerView.h"
#include "playback/MyMessageBox.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <algorithm>

namespace quaylet {

namespace {

constexpr int kTimerMs = 1000;

void Tell(int code, QWidget* parent) {
    MyMessageBox(GetPlaybackText(code), GetPlaybackText(100001), kBoxOk, parent).DoModal();
}

}  // namespace

CDownLoadDlg::CDownLoadDlg(QWidget* parent) : QFrame(parent), m_list(new CDownLoadList(this)) {
    setObjectName(QStringLiteral("CDownLoadDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    m_list->setHeaderLabels({QString(), GetPlaybackText(10024), GetPlaybackText(10034)});
    // Column 0 stays empty and has no width; the name is column 1 and the progress column 2
    // wherever rows are filled or painted.
    m_list->setColumnWidth(0, 0);
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    m_list->header()->setStretchLastSection(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_timer.start(kTimerMs, this);
}

std::pair<int, int> DownloadColumnWidths(int room, int nameNeeds, int progressNeeds) {
    room = std::max(0, room);
    // With 300 pixels, a name needing 250 and a progress needing 90, the name gets 210 and the
    // progress 90. With 100 pixels the half outweighs the 10 left over, so each gets 50.
    const int name = std::min(nameNeeds, std::max(room - progressNeeds, room / 2));
    return {std::max(0, name), room - std::max(0, name)};
}

void CDownLoadDlg::resizeEvent(QResizeEvent*) {
    m_list->setGeometry(contentsRect());
    FitColumns();
}

void CDownLoadDlg::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    FitColumns();
}

void CDownLoadDlg::FitColumns() {
    // Name and progress share what the list shows, its scroll bar and frame left out: the list
    // never scrolls sideways. The room is read from the list's own size, which holds while the
    // list is hidden (its viewport is laid out only when shown).
    const QScrollBar* scrollBar = m_list->verticalScrollBar();
    // maximumViewportSize reckons as if no scroll bar were there, so a shown one is taken off.
    // isVisibleTo answers even while the list itself is hidden, when isVisible would be false.
    const int room =
        m_list->maximumViewportSize().width() - (scrollBar->isVisibleTo(m_list) ? scrollBar->sizeHint().width() : 0);
    int nameNeeds = m_list->header()->sectionSizeHint(1);
    for (int row = 0; row < m_list->RowCount(); ++row)
        nameNeeds = std::max(nameNeeds, m_list->NameWidthNeeded(row));
    const int progressNeeds = std::max(kLeastProgressWidth, m_list->header()->sectionSizeHint(2));
    const auto [name, progress] = DownloadColumnWidths(room, nameNeeds, progressNeeds);
    m_list->setColumnWidth(1, name);
    m_list->setColumnWidth(2, progress);
}

void CDownLoadDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) ShowChangedProgress();
}

void CDownLoadDlg::ShowChangedProgress() {
    for (Task& task : m_tasks) {
        if (task.row < 0 || !task.changed) continue;
        m_list->SetTaskProgressText(task.progress, task.row);
        task.changed = false;
    }
}

int CDownLoadDlg::RowCount() const { return m_list->RowCount(); }

// playback-text-ids: 10078 10079 100008
int CDownLoadDlg::AddTask(const QString& name, int concurrency) {
    for (int row = 0; row < m_list->RowCount(); ++row) {
        if (m_list->RowName(row) == name) {
            Tell(10078, this);
            return -1;
        }
    }
    // With a figure of 8 the first task is listed and a second refused; with 9 the list fills up
    // to its own limit.
    if (concurrency <= 8 && m_list->RowCount() > 0) {
        Tell(100008, this);
        return -1;
    }
    const int row = m_list->InsertTaskRow(name);
    if (row < 0) {
        Tell(row == -1 ? 10078 : 10079, this);
        return -1;
    }
    FitColumns();
    // Slot and row numbers need not agree: once row 0 has gone, slot 0 is free while slot 1 holds
    // the new row 0. The list takes no more rows than there are slots.
    for (Task& task : m_tasks) {
        if (task.row >= 0) continue;
        task = Task{name, 0, row, false};
        break;
    }
    return row;
}

int CDownLoadDlg::FindTask(const QString& name) const {
    for (const Task& task : m_tasks)
        if (task.row >= 0 && task.name == name) return task.row;
    return -1;
}

void CDownLoadDlg::UpdateTaskProgress(const QString& name, int percent) {
    for (Task& task : m_tasks) {
        if (task.row < 0 || task.name != name) continue;
        // A repeated figure sets no flag, so the timer leaves an unchanged row alone.
        if (percent > task.progress) task.changed = true;
        task.progress = percent;
    }
}

int CDownLoadDlg::RemoveTask(int row) {
    if (row < 0) return m_list->RowCount();
    for (Task& task : m_tasks) {
        // Of rows 0, 1 and 2, removing 1 frees its slot and turns 2 into 1. Free slots hold -1,
        // below any row accepted here, and stay as they are.
        if (task.row == row)
            task = Task{};
        else if (task.row > row)
            --task.row;
    }
    delete m_list->takeTopLevelItem(row);
    FitColumns();
    return m_list->RowCount();
}

void CDownLoadDlg::TellCount() {
    if (m_playerView && m_playerView->MainWindow()) m_playerView->MainWindow()->SetDownloadingCount(RowCount());
}

void CDownLoadDlg::DeleteTask(int row, const QString& name) {
    // The name must not refer into the row or its slot: both are gone before the stop uses it.
    RemoveTask(row);
    // The stop deletes what the task wrote, at the path it was started for.
    if (m_playerView) m_playerView->StopDownload(name);
}

// playback-text-ids: 10080
void CDownLoadDlg::DeleteAllTasks(bool ask) {
    if (ask && MyMessageBox(GetPlaybackText(10080), GetPlaybackText(100001), kBoxOkCancel, this).DoModal() !=
                   kBoxResultFirst)
        return;
    // Each stop returns at once (its worker ends beside the window): nothing to wait for here.
    while (m_list->RowCount() > 0) DeleteTask(0, m_list->RowName(0));
    for (Task& task : m_tasks) task = Task{};
    TellCount();
}

LPARAM CDownLoadDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_DOWNLOAD_DELETE_TASK) {
        const auto name = msg.payload<QString>();
        const int row = int(msg.wParam());
        // The row number counts only while that row still bears the name sent along. If an earlier
        // row has gone, the number points at another task and the command is dropped.
        if (name && row < m_list->RowCount() && m_list->RowName(row) == *name) {
            DeleteTask(row, *name);
            TellCount();
        }
    } else if (msg.message() == WM_DOWNLOAD_DELETE_ALL) {
        DeleteAllTasks(true);
    }
    return 0;
}

}  // namespace quaylet
