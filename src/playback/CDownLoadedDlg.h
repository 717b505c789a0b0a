#pragma once
// The list of finished downloads and of local files opened into the playback window: name, size
// and full path. A double click plays a row in the selected player window; the context menu
// deletes the selected files or all of them.
#include <QtWidgets/QFrame>

namespace quaylet {

class CKVPlayerView;
class CSortListCtrl;

class CDownLoadedDlg : public QFrame {
    Q_OBJECT
public:
    enum Command { kDeleteAll = 32794, kDeleteSelected = 32795 };

    explicit CDownLoadedDlg(QWidget* parent = nullptr);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }
    CSortListCtrl* List() const { return m_list; }

    // Appends a row; the new row count, or -1 when a row has that path already.
    int AddFinishedRow(const QString& path, qint64 size);
    // Selects and shows the row of a full path; false when no row has it.
    bool SelectFinishedPath(const QString& path);
    // Selects and shows every row of a file name; false when no row has it.
    bool SelectFinishedName(const QString& name);
    int Count() const;

    void OnCommand(int command);
    // Plays the file of a row in the player view's selected window.
    void PlayRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowContextMenu(const QPoint& at);
    void DeleteRows(const QList<int>& rows, bool all);
    int RowOfPath(const QString& path) const;

    CKVPlayerView* m_playerView = nullptr;
    CSortListCtrl* m_list;
};

// "12.3 MB" of a size in bytes.
QString FinishedSizeText(qint64 bytes);

}  // namespace quaylet
