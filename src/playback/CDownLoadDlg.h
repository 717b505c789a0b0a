#pragma once
// The list of downloads that are running, under the player view.
#include <QtWidgets/QFrame>

namespace quaylet {

class CKVPlayerView;

class CDownLoadDlg : public QFrame {
    Q_OBJECT
public:
    explicit CDownLoadDlg(QWidget* parent = nullptr);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }

private:
    CKVPlayerView* m_playerView = nullptr;
};

}  // namespace quaylet
