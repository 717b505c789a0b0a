#pragma once
// The file list under the player view: every recording the last search found.
#include <QtWidgets/QFrame>

namespace quaylet {

class CKVPlayerView;
class CSortListCtrl;

class CFileListDlg : public QFrame {
    Q_OBJECT
public:
    explicit CFileListDlg(QWidget* parent = nullptr);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }
    CSortListCtrl* List() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CSortListCtrl* m_list;
    CKVPlayerView* m_playerView = nullptr;
};

}  // namespace quaylet
