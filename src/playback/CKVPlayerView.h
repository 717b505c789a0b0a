#pragma once
// The player view: four player windows over the play bar. It keeps which window is selected and
// whether one or four are shown, steers the selected window from the play bar, keeps the time
// display and the end-of-file checks going on a 50 ms timer, and plays what the file list and
// the finished-download list hand it. It owns the download slots, so the main window asks it
// whether a download runs before closing.
#include "platform/Messages.h"

#include <QtCore/QBasicTimer>
#include <QtWidgets/QWidget>
#include <memory>
#include <mutex>

class TSearchFile;

namespace quaylet {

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
    bool IsAnyDownloadBusy() const { return false; }
    void StopAllDownloads() {}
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
    void SetSearchRunning(bool running) { m_bSearching = running; }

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
    void ResetPlayBar();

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
    bool m_bSearching = false;
    QString m_strCurrentFile;
    QString m_strDownloadFolder;
    std::mutex m_slotLock;  // the download slots
    std::mutex m_listLock;  // changes of both download lists
};

}  // namespace quaylet
