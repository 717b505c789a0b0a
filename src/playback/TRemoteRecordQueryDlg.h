#pragma once
// The record query panel right of the player view: where the operator picks the source, the
// channel and the day to search. Its tree is a copy of the program's device tree (without IP
// cameras); a channel of the maker's NVR or of a private-protocol camera is searched through the
// login library, any other through the NVR record server.
#include <QtWidgets/QFrame>

#include <functional>

class CIDevice;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TVelTree;

namespace quaylet {

class CCalendarWnd;
class CKVPlayerView;
class CPngButton;

// What an NVR record-server search is asked (the NVR roads plug in through SetNvrSearch).
struct NvrSearchAsk {
    int recordType = 19;  // 19, 5, 2
    int channel = 1;      // position of the channel among its device's channels, from 1
    QString dateText;     // "%04d_%02d_%02d"
    QString address;
    int port = 0;         // the device's playback port
    int serverType = 1;   // 0 PC NVR, 1 Linux NVR
};

class TRemoteRecordQueryDlg : public QFrame {
    Q_OBJECT
public:
    // The record-server port the panel shows first: the NVR record servers' usual port.
    static constexpr int kDefaultRecordPort = 5000;

    explicit TRemoteRecordQueryDlg(QWidget* parent = nullptr);
    ~TRemoteRecordQueryDlg() override;
    void SetRecordPort(int port);
    int RecordPort() const { return m_recordPort; }
    // The program's tree; the panel copies it at once.
    void SetDeviceTree(TVelTree* tree);
    // Any tree whose items keep their device object under Qt::UserRole (the program's trees do).
    void SetSourceTree(QTreeWidget* tree);
    void SetPlayerView(CKVPlayerView* view) { m_playerView = view; }
    void SetNvrSearch(std::function<void(const NvrSearchAsk&)> search) { m_nvrSearch = std::move(search); }
    void SetNvrSearchCancel(std::function<void()> cancel) { m_nvrCancel = std::move(cancel); }

    // Copies the program's tree: by object role, skipping IP cameras and all below them.
    void CopyTree();
    void LayOut();
    // The search button.
    void OnSearch();

    QTreeWidget* Tree() const { return m_tree; }
    CCalendarWnd* Calendar() const { return m_calendar; }
    QComboBox* RecordTypeCombo() const { return m_recordType; }
    QComboBox* ServerTypeCombo() const { return m_serverType; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CopyChildren(QTreeWidgetItem* from, QTreeWidgetItem* to);
    void ExpandAreas(QTreeWidgetItem* item);
    void KeepSource(QTreeWidgetItem* copy, QTreeWidgetItem* source, CIDevice* object) const;
    // The object of a copied item, found through its item in the program's tree; null once gone.
    CIDevice* LiveObject(const QTreeWidgetItem* copy) const;

    int m_recordPort = kDefaultRecordPort;
    QTreeWidget* m_deviceTree = nullptr;
    CKVPlayerView* m_playerView = nullptr;
    QTreeWidget* m_tree;
    CCalendarWnd* m_calendar;
    QComboBox* m_recordType;
    QComboBox* m_channel;
    QComboBox* m_serverType;
    CPngButton* m_search;
    QLabel* m_labels[5];  // 1032, 1030, 1035, 1037, 4000
    QLineEdit* m_address;
    QLineEdit* m_port;
    std::function<void(const NvrSearchAsk&)> m_nvrSearch;
    std::function<void()> m_nvrCancel;
};

}  // namespace quaylet
