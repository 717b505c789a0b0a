#pragma once
// The LAN device search: one UDP socket per local IPv4 address, a receiving thread that hands each
// recognised reply to the dialog through one queue per reply form, a result list with a check box
// per found device, and the add step that turns ticked rows into configured devices of the area
// selected in the device manager's configuration tree.
#include "config/LanSearchProtocol.h"
#include "config/LanSearchSetting.h"
#include "platform/Messages.h"

#include <QtCore/QSet>
#include <QtWidgets/QDialog>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CIDevice;
class CSortListCtrl;
class QPushButton;
class TConfigTree;

// One search socket: bound to 0.0.0.0 so it also receives replies broadcast to 255.255.255.255,
// sending through its local address's interface.
struct RECVSOCK {
    int socket = -1;  // -1: closed
    uint32_t address = 0;
    unsigned interfaceIndex = 0;
};

class TServerScanfDlg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kMaxWatchedSockets = 64;
    static constexpr int kWaitMs = 100;
    static constexpr int kIdlePauseMs = 10;
    static constexpr int kDrainPerPass = 64;
    // A flood of replies (a hostile or broken host, a huge LAN) must not grow memory or the list
    // without end: beyond these, further replies and addresses are dropped.
    static constexpr int kMaxQueuedReplies = 4096;  // per reply form
    static constexpr int kMaxRows = 4096;
    // Rows listed per posted message; the rest follow in the next one, so input and painting
    // keep their turn in between.
    static constexpr int kRepliesPerMessage = 128;

    // tree: the device manager's configuration tree whose selected area receives added devices;
    // null when the opener has none (then nothing can be added).
    explicit TServerScanfDlg(TConfigTree* tree = nullptr, LanSearchSetting setting = LanSearchSetting::Load());
    ~TServerScanfDlg() override;

    void OnInitDialog();
    void OnSearch();
    void OnAddDevices();
    // Stops the thread, closes every socket and frees every queued reply; safe to call again.
    void StopSearch();

    CSortListCtrl* List() const { return m_list; }
    QPushButton* SearchButton() const { return m_searchButton; }
    QPushButton* AddButton() const { return m_addButton; }
    // What a test counts: live sockets and their local ports, replies waiting in the queues.
    std::vector<uint16_t> SocketPorts();
    int QueuedReplies();
    bool ThreadRunning() const { return m_thread.joinable(); }

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

private:
    void InitControls();
    void OpenSearchSockets();
    bool IsAddressBound(uint32_t address);
    void SendRequests(const RECVSOCK& entry);
    void RecvThread();
    // One datagram from a readable socket; false when none waits or the socket failed (and was closed).
    bool ReceiveOne(RECVSOCK& entry, uint8_t* buffer);
    void PostCatchUpWhenQueued();
    void ClearQueues();
    void OnReply(lansearch::ReplyForm form);
    void ListReply(lansearch::ReplyForm form, const lansearch::Reply& reply);
    // The address and device port of every stored device, read once per search.
    void LoadStoredAddresses();
    // The add step for one ticked row; ChannelLimit ends the whole add.
    enum class AddResult { Added, AlreadyThere, NotAdded, ChannelLimit };
    AddResult AddRow(int row, int areaId);
    int StoreRows(int row, int areaId, const lansearch::DerivedDevice& device);

    TConfigTree* m_tree;
    LanSearchSetting m_setting;
    CSortListCtrl* m_list = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_addButton = nullptr;

    std::mutex m_socketLock;
    std::vector<RECVSOCK> m_sockets;
    std::mutex m_queueLock[3];
    std::deque<std::unique_ptr<lansearch::Reply>> m_queue[3];
    QSet<QString> m_listedAddresses;  // the address column of every row
    QSet<QString> m_storedAddresses;  // StoredAddressKey of every DevMng row
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_threadEnded{false};
    std::thread m_thread;
    bool m_stopped = false;
    bool m_initialised = false;
};
