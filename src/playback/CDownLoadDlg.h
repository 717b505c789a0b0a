#pragma once
// The list of downloads that are running, under the player view: up to four tasks, each with
// its progress, shown once a second.
#include "platform/Messages.h"

#include <QtCore/QBasicTimer>
#include <utility>
#include <QtWidgets/QFrame>

namespace quaylet {

class CDownLoadList;
class CKVPlayerView;

constexpr unsigned WM_DOWNLOAD_DELETE_TASK = WM_USER + 310;  // wParam: row; payload: the task name
constexpr unsigned WM_DOWNLOAD_DELETE_ALL = WM_USER + 312;

// The widths of the name and the progress columns in a list `room` pixels wide: the name gets
// what it needs first, as long as the progress keeps what it needs and never less than half;
// the progress takes the rest.
std::pair<int, int> DownloadColumnWidths(int room, int nameNeeds, int progressNeeds);

class CDownLoadDlg : public QFrame, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTaskCount = 4;
    // The progress column shows its bar and "100%" in at least this width.
    static constexpr int kLeastProgressWidth = 90;

    explicit CDownLoadDlg(QWidget* parent = nullptr);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }
    CDownLoadList* List() const { return m_list; }

    // The task's row, or -1 after telling the operator why it cannot be listed. concurrency is the
    // view's download-concurrency figure: at most 8 allows one listed task only.
    int AddTask(const QString& name, int concurrency);
    int FindTask(const QString& name) const;
    void UpdateTaskProgress(const QString& name, int percent);
    // The rows left; nothing for row -1.
    int RemoveTask(int row);
    int RowCount() const;
    // Stops every task, deletes its file and empties the list; asks first when ask is set.
    void DeleteAllTasks(bool ask);

    LPARAM OnMessage(const MsgEvent& msg) override;
    // One beat of the 1 s timer: changed progress reaches the list.
    void ShowChangedProgress();

protected:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QFrame::event(e); }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Task {
        QString name;
        int progress = 0;
        int row = -1;
        bool changed = false;
    };
    void DeleteTask(int row, const QString& name);
    void FitColumns();
    void TellCount();

    CDownLoadList* m_list;
    CKVPlayerView* m_playerView = nullptr;
    Task m_tasks[kTaskCount];
    QBasicTimer m_timer;
};

}  // namespace quaylet
