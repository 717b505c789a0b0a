#pragma once
// The player view: four player windows over the play bar. It keeps which window is selected and
// whether one or four are shown, steers the selected window from the play bar, keeps the time
// display and the end-of-file checks going on a 50 ms timer, and plays what the file list and
// the finished-download list hand it. It owns the download slots, so the main window asks it
// whether a download runs before closing.
#include "platform/Messages.h"
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/qmagraccess/RecordFileTypes.h"
#include "playback/DownloadSlot.h"

#include <QtCore/QBasicTimer>
#include <QtWidgets/QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TSearchFile;

namespace quaylet {

// A download worker has ended (wParam slot, lParam generation, payload bool: complete).
constexpr unsigned WM_DOWNLOAD_WORKER_END = WM_USER + 316;
// A download worker's progress rose (wParam slot, lParam generation, payload int: whole percent).
constexpr unsigned WM_DOWNLOAD_WORKER_PROGRESS = WM_USER + 317;
// A download worker's thread is about to return (wParam slot, lParam generation): a slot whose
// task was stopped is joined and freed only then, so a stop never waits on the recorder.
constexpr unsigned WM_DOWNLOAD_WORKER_GONE = WM_USER + 318;
// The NVR search thread's news, in the order it happened: the list is about to be filled, one row
// (payload nvr::RemoteFileEntry), a Linux batch ended, the search ended (wParam 0, or the text code
// that tells an incomplete answer); or the search could not start (wParam the text code to show).
constexpr unsigned WM_RECSEARCH_BEGIN = WM_USER + 303;
constexpr unsigned WM_RECSEARCH_END = WM_USER + 304;
constexpr unsigned WM_RECSEARCH_ROW = WM_USER + 305;
constexpr unsigned WM_RECSEARCH_BATCH = WM_USER + 306;
constexpr unsigned WM_RECSEARCH_REFUSED = WM_USER + 307;

class CDlgPlayBackX;
class CImageDlg;
class TLocalPlayToolDlg;

// The four windows of the running view, for whoever needs to reach one by index.
extern CImageDlg* g_pImageDlgs[4];

class CKVPlayerView : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit CKVPlayerView(QWidget* parent = nullptr);
    ~CKVPlayerView() override;
    void SetMainWindow(CDlgPlayBackX* window) { m_mainWindow = window; }
    CDlgPlayBackX* MainWindow() const { return m_mainWindow; }
    // Whether any of the four download slots is busy.
    bool IsAnyDownloadBusy();
    // Stops every running download, deleting what each wrote (the running list's delete-all).
    void StopAllDownloads();

    // Downloads a file-list row: kind 1 a device file (size and index texts of the row), 0 an NVR
    // file. Refuses with a message when all slots are busy or the task runs already.
    void StartDownload(const QString& name, const QString& sizeText, int kind, const QString& indexText);
    // Frees the slot of the task once its worker has ended.
    void ReleaseDownloadSlot(const QString& taskName);
    // Stops the task's worker and frees its slot; the worker never waits on this thread. What the
    // task wrote (its part file, or its whole file when it completed just then) is deleted once the
    // worker has returned: the task's own path, kept from its start, whatever folder or search
    // changed since.
    void StopDownload(const QString& taskName);
    // The NVR downloads plug in here: the body of an NVR slot's worker thread. It reads the slot,
    // watches slot.run and ends by posting WM_DOWNLOAD_WORKER_END (wParam slot index, lParam
    // generation, payload: true when the file is complete) to the view.
    void SetNvrDownloadWorker(std::function<void(CKVPlayerView& view, int slotIndex, DownloadSlot& slot)> worker) {
        m_nvrDownloadWorker = std::move(worker);
    }
    // The channel count of the last Linux NVR that returned results; at most 8 lists one download.
    void SetDownloadConcurrency(int figure) { m_nDownloadConcurrency = figure; }
    int DownloadConcurrency() const { return m_nDownloadConcurrency; }
    QString DownloadTargetFolder() const;
    const QString& DownloadFolder() const { return m_strDownloadFolder; }
    void SetDownloadFolder(const QString& folder) { m_strDownloadFolder = folder; }
    DownloadSlot& Slot(int index) { return *m_slots[index]; }
    // Set while the file list holds device search results: clips are then not offered.
    bool DeviceResultsMarked() const { return m_bDeviceResults; }
    void SetDeviceResultsMarked(bool marked) { m_bDeviceResults = marked; }

    CImageDlg* Window(int index) const { return m_windows[index]; }
    CImageDlg* SelectedWindow() const { return m_windows[m_nSelected]; }
    int SelectedIndex() const { return m_nSelected; }
    int WindowCount() const { return m_nWindowCount; }
    TLocalPlayToolDlg* PlayBar() const { return m_playBar; }
    int SelectedTotal() const { return m_nTotal; }

    void SelectWindow(int index);
    void ToggleSplit(int index);
    void LayOutWindows();

    // Plays a local file in the selected window; false when it did not open.
    bool PlayLocalFile(const QString& path);
    // Adds a file to the finished-download list and shows the new count on its tab.
    int AddFinishedFile(const QString& path, qint64 size);
    // False, with a warning, while a record search runs.
    bool IsSearchIdle();
    // False, with a warning, while a search or a download runs: a search would clear the list
    // the downloads were started from.
    bool CanStartSearch();

    // Who a search asks and how its rows and downloads are named. The view keeps it aside while
    // the search runs and takes it over only when that search answers: the list, its recorder and
    // its names always belong together, and a refused search changes none of them.
    struct SearchTarget {
        QString deviceName;
        QString dateText;
        QString channelText;
        QString address;
        quint16 port = 0;                  // the device's port, or the NVR's playback port
        media::DeviceLoginInfo login{};    // device searches
        int biasMinutes = 0;               // of the device query; the entries' times undo it
        int nvrChannels = 0;               // NVR searches
    };
    // A search starts: from now until it answered or was refused, the view counts as searching.
    void BeginSearch(const SearchTarget& target);
    // "name (address:port)" of the recorder the running search asks.
    QString PendingRecorderText() const;

    const QString& ServerAddress() const { return m_strServerAddress; }
    quint16 ServerPort() const { return m_nServerPort; }
    const QString& SearchDeviceName() const { return m_strDeviceName; }
    const QString& SearchDateText() const { return m_strDateText; }
    const QString& SearchChannelText() const { return m_strChannelText; }
    // Asks the device of the search begun for its recordings on a thread of its own (the device
    // may answer slowly or not at all); the file list is replaced when the answer arrives.
    void SearchDeviceRecords(RecordFileQuery query);
    const RecordFileResult* DeviceResults() const { return m_results; }
    // The NVR roads (PC NVR kind 1, Linux NVR kind 2) plug in here: the player that opens a file
    // of the last NVR search in the selected window.
    void SetNvrFilePlayer(std::function<bool(int sourceKind, const QString& fileName)> player) {
        m_nvrFilePlayer = std::move(player);
    }
    bool PlayNvrFile(int sourceKind, const QString& fileName);
    // Play a file of the last NVR search from the view's server in the selected window. A Linux
    // NVR serves one stream at a time when its concurrency figure is at most 8: a second window
    // on that address is refused with a message.
    bool PlayPcNvrFile(const QString& fileName);
    bool PlayLinuxNvrFile(const QString& fileName);
    // Plays result number indexText of the last device search in the selected window.
    bool PlayDeviceRecord(const QString& indexText, std::int64_t start, std::int64_t end);
    void SetSearchRunning(bool running) { m_bSearching = running; }
    // The search's recorder failed (text): told with its name and address.
    void TellSearchFailure(const QString& text);

    // Play bar commands on the selected window.
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnStopAll();
    void OnSingleFrame();
    void OnSound();
    void OnClip();
    void OnCapture();
    void OnSpeed(int code, int sliderPosition);
    void SeekSelected(int seconds);
    int SpeedSliderPosition() const { return m_nSpeedPos; }

    // One beat of the 50 ms timer: time display and end-of-file checks.
    void OnTimerTick();
    // A window reached the end of its file: the play bar forgets it when it is the selected one.
    void OnWindowFileEnd(int index);

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QRect VideoArea() const;
    void ShowPlaying(const CImageDlg* window);
    bool PlayNvrFileIn(bool linuxForm, const QString& fileName);
    void OnSearchNews(const MsgEvent& msg);
    struct DeviceSearchAnswer;
    void OnDeviceSearchDone(const DeviceSearchAnswer& answer);
    void ResetPlayBar();
    // The search answered: its recorder and names become the list's.
    void AdoptPendingSearch();

    CDlgPlayBackX* m_mainWindow = nullptr;
    TLocalPlayToolDlg* m_playBar = nullptr;
    CImageDlg* m_windows[4] = {};
    std::unique_ptr<TSearchFile> m_searchFile;  // made and ended with the view; no search runs on it
    QBasicTimer m_timer;
    int m_nSelected = 0;
    int m_nWindowCount = 4;
    int m_nTotal = 0;
    int m_nSpeedPos = 30;
    bool m_bDeviceResults = false;
    media::DeviceLoginInfo m_deviceLogin{};
    RecordFileResult m_results[200]{};  // kMaxDeviceResults
    int m_nResultIndex = 0;
    int m_nBiasMinutes = 0;
    int m_nNvrChannels = 0;
    QString m_strServerAddress;
    quint16 m_nServerPort = 0;
    QString m_strDeviceName;
    QString m_strDateText;
    QString m_strChannelText;
    SearchTarget m_pendingSearch;
    std::function<bool(int, const QString&)> m_nvrFilePlayer;
    bool m_bSearching = false;
    QString m_strCurrentFile;
    QString m_strDownloadFolder;
    // Whether the worker's thread tells its own end (WM_DOWNLOAD_WORKER_GONE): a stopped device
    // download hands its last step to a thread beside, which tells it instead.
    bool DeviceDownloadWorker(int slotIndex);
    void EndStoppedDeviceDownload(int slotIndex, long handle);
    // Frees the task's slot after its worker ended; stop first asks the worker to end.
    void EndSlot(const QString& taskName, bool stop);
    void OnWorkerEnd(int slotIndex, unsigned generation, const DownloadWorkerEnd& end);
    void OnWorkerGone(int slotIndex, unsigned generation);
    // Starts a slot's worker thread with its body; the thread tells the view when it returns,
    // unless the body answers false (it handed that to the thread it left its end to).
    void StartWorker(int slotIndex, std::function<bool()> body);
    void ShowDownloadProgress();
    void TellDownloadingCount();

    std::unique_ptr<DownloadSlot> m_slots[4];
    std::atomic<int> m_nLastDownloadKind{0};
    int m_nDownloadConcurrency = 0;
    std::function<void(CKVPlayerView&, int, DownloadSlot&)> m_nvrDownloadWorker;
    std::mutex m_slotLock;  // the download slots
    std::mutex m_listLock;  // changes of both download lists
};

}  // namespace quaylet
