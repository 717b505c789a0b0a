#pragma once
// The file list under the player view: every recording the last search found. A double click
// plays a row by its source; the context menu downloads it.
#include "sdk/brevon/NvrProtocol.h"

#include <QtWidgets/QFrame>

#include <functional>

namespace quaylet {

class CKVPlayerView;
class CSortListCtrl;

class CFileListDlg : public QFrame {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 9;
    static constexpr int kDownloadCommand = 32828;

    explicit CFileListDlg(QWidget* parent = nullptr);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }
    CSortListCtrl* List() const { return m_list; }

    // Empties the list and holds its painting back while a search fills it.
    void BeginFill();
    void EndFill();
    // Appends a row for the entry; its source kind rides along as the row's value.
    void AddFileListEntry(const nvr::RemoteFileEntry& entry);

    // A double click on the row: plays it unless the last accepted one is under 2 s old.
    void OnRowDoubleClicked(int row);
    // The download command on the row last right-clicked.
    void OnDownload();
    // The clock the double-click guard reads, whole seconds; tests fix it.
    static void SetClock(std::function<qint64()> clock);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowRowMenu(const QPoint& at);

    CSortListCtrl* m_list;
    CKVPlayerView* m_playerView = nullptr;
    qint64 m_lastDoubleClick;
    int m_nRightClickRow = -1;
};

}  // namespace quaylet
