#pragma once
// The record query panel right of the player view: where the operator picks the source, the
// channel and the day to search.
#include <QtWidgets/QFrame>

class TVelTree;

namespace quaylet {

class CKVPlayerView;

class TRemoteRecordQueryDlg : public QFrame {
    Q_OBJECT
public:
    // The record-server port the panel shows first: the NVR record servers' usual port.
    static constexpr int kDefaultRecordPort = 5000;

    explicit TRemoteRecordQueryDlg(QWidget* parent = nullptr);
    void SetRecordPort(int port) { m_recordPort = port; }
    int RecordPort() const { return m_recordPort; }
    void SetDeviceTree(TVelTree* tree) { m_deviceTree = tree; }
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }

private:
    int m_recordPort = kDefaultRecordPort;
    TVelTree* m_deviceTree = nullptr;
    CKVPlayerView* m_playerView = nullptr;
};

}  // namespace quaylet
