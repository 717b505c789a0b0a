#pragma once
// The list of finished downloads and opened local files, under the player view.
#include <QtWidgets/QFrame>

namespace quaylet {

class CKVPlayerView;

class CDownLoadedDlg : public QFrame {
    Q_OBJECT
public:
    explicit CDownLoadedDlg(QWidget* parent = nullptr);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }
    // Selects and shows the row of a file name; false when no row has it.
    bool SelectFinishedName(const QString& name);
    int Count() const { return 0; }

private:
    CKVPlayerView* m_playerView = nullptr;
};

}  // namespace quaylet
