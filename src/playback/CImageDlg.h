#pragma once
// One of the player view's four windows. It plays one recording at a time through the player
// library, pauses, seeks, changes speed, steps single pictures, switches sound, captures
// pictures and cuts clips, tells the view when it is clicked, and stops at the end of its file.
// The player's own thread only posts to it.
#include "platform/Messages.h"

#include <QtCore/QDateTime>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/qmagraccess/RecordFileTypes.h"
#include "sdk/qmavplayer/QmAvTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class VideoSurface;

namespace quaylet {

class NvrStreamSource;
struct NvrOpenedFile;

constexpr unsigned WM_PLAYWND_SELECT = WM_USER + 20;        // wParam: the window's index
constexpr unsigned WM_PLAYWND_TOGGLE_SPLIT = WM_USER + 21;  // wParam: the window's index
constexpr unsigned WM_PLAYFILE_END = WM_USER + 96;          // wParam: the player handle that ended
constexpr unsigned WM_NVR_STREAM_BROKEN = WM_USER + 97;     // wParam: the stream's generation

// The window clicked last; its frame is repainted when another one is clicked.
extern int g_nSelectedImageDlg;

class CImageDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit CImageDlg(QWidget* parent = nullptr);
    ~CImageDlg() override;

    void SetIndex(int index) { m_nIndex = index; }
    int Index() const { return m_nIndex; }
    // The picture shown while the window is idle; nothing when the file is missing.
    void SetBackgroundImage(const QString& path);
    // Who hears of the end of a file before the window stops (the view resets its play bar).
    void SetEndOfFileHandler(std::function<void(int index)> handler) { m_onFileEnd = std::move(handler); }
    // Who hears that a file opening beside the window has opened and plays (its length is known).
    void SetOpenedHandler(std::function<void(int index)> handler) { m_onOpened = std::move(handler); }

    // 1 when the file opened and plays, 0 when it did not (the window is then idle).
    int OpenLocalRecordFile(const QString& path);
    // Plays a device's record file found by the view's search: login is the view's record (this
    // window's copy gets the video and the window's key), index the result's position. 1 when it
    // plays, its pictures following once the device has opened the file (a file that then does
    // not open ends the window as an end of file would, and the operator is told); 0 after
    // telling the operator it could not.
    int StartDevicePlayback(const media::DeviceLoginInfo& login, const RecordFileResult& result, int index,
                            std::int64_t start, std::int64_t end, const QString& serverAddress);
    long DevicePlayHandle() const { return m_lPlayHandle; }
    // Plays a file of a PC NVR or Linux NVR through the window's stream source: address and port
    // are the record server's. 0 at once: the file opens beside the window and plays when the
    // server answered; one that then does not open or start ends the window as an end of file
    // would.
    // recorder names the NVR in the message of a file that did not open.
    int OpenNvrRecord(bool linuxForm, const QString& fileName, const QString& address, quint16 port,
                      const QString& recorder = {});
    NvrStreamSource& NvrStream() const { return *m_nvr; }
    void StopPlayback();
    // The new paused state.
    bool TogglePause();
    void ResumeForSeek();
    void SeekTo(int seconds);
    void SetSpeedStep(int step);
    void StepFrame();
    // The new sound state.
    bool ToggleSound();
    // Writes the shown picture below the capture folder and tells the operator where.
    void CapturePicture(const QString& captureFolder);
    // Starts a clip into the clip folder, or ends the running one and shows it in the file manager.
    // 0 when a clip could not start.
    int ToggleClipRecording(const QString& clipFolder);

    int GetTotalSeconds() const;
    int GetPositionSeconds() const;

    bool IsIdle() const { return m_bIdle; }
    bool IsOpen() const { return m_bOpen; }
    bool IsDevicePlaying() const { return m_bDevicePlaying; }
    bool IsDeviceSource() const { return m_bDevice; }
    bool IsNvrSource() const { return m_nSourceKind == 1; }
    // An NVR file asked for whose server has not answered yet: it has no length or position.
    bool IsOpening() const { return m_nSourceKind == 1 && m_bOpen && m_bAwaitingOpen; }
    // A file is open or a device record plays.
    bool IsPlaying() const { return m_bOpen || m_bDevicePlaying; }
    bool IsPaused() const { return m_bPaused; }
    bool IsSoundOn() const { return m_bSound; }
    bool IsSingleFrame() const;
    bool IsClipRecording() const { return m_bClip; }
    int SpeedStep() const { return m_nSpeedStep; }
    int LocalHandle() const { return m_lPort; }
    const QString& FileName() const { return m_strFileName; }
    const QString& ClipPath() const { return m_strClipPath; }
    const QString& SourceAddress() const { return m_strSourceAddress; }
    QString Title() const;
    VideoSurface* Video() const { return m_video; }
    // Leaves single-frame mode and plays at the window's speed again.
    void LeaveSingleFrame();

    LPARAM OnMessage(const MsgEvent& msg) override;
    // The clock clips and captures are named by; tests fix it.
    static void SetClock(std::function<QDateTime()> clock);

protected:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static void PlayerMessage(int port, int message, std::intptr_t parameter, void* user);
    static void DeviceFrame(long handle, const unsigned char*, int, int, int, int, QM_FRAME_INFO* info,
                            std::uint32_t user);
    void StopDevicePlayback();
    // The device's file opened (port) or did not (0) for the opening numbered opening.
    void OnDeviceRecordOpened(unsigned opening, int port);
    void StopNvrStream();
    // The server's answer to the open numbered opening.
    void OnNvrFileOpened(unsigned opening, NvrOpenedFile opened, bool linuxForm);
    // The player handle of whatever file is open: the local file's or the NVR stream's.
    int FileHandle() const;
    void CloseLocalFile();
    void StopClip();
    void ResetToIdle();
    void Select();

    int m_nIndex = 0;
    QLabel* m_title;
    VideoSurface* m_video;
    QImage m_background;
    std::function<void(int)> m_onFileEnd;
    std::function<void(int)> m_onOpened;
    int m_nSourceKind = 0;  // 0 local file or device record, 1 NVR file
    bool m_bDevice = false;
    int m_lPort = 0;
    bool m_bIdle = true;
    bool m_bOpen = false;
    bool m_bPaused = false;
    bool m_bSound = false;
    bool m_bSingleFrame = false;
    bool m_bClip = false;
    bool m_bDevicePlaying = false;
    media::DeviceLoginInfo m_deviceLogin{};  // this window's copy of the view's record
    long m_lPlayHandle = -1;
    std::uint32_t m_nWindowKey = 0;  // the video's key in the login library, 0 while none
    std::uint32_t m_nUserKey = 0;    // this window's key for the frame-time callback
    unsigned m_nDeviceOpening = 0;  // counts device files asked for; a late-opened earlier one is closed
    unsigned m_nNvrOpening = 0;     // counts NVR files asked for; a late-opened earlier one is closed
    bool m_bAwaitingOpen = false;   // an NVR file was asked for and its server has not answered yet
    std::atomic<int> m_nFrameSeconds{0};
    int m_nTotal = 0;
    int m_nSpeedStep = 0;
    QString m_strFileName;
    QString m_strClipPath;
    QString m_strSourceAddress;
    QString m_strRecorder;  // the NVR of the file opening, as its failure names it
    std::unique_ptr<NvrStreamSource> m_nvr;
    std::atomic<unsigned> m_nStreamGeneration{0};  // tells a late broken-stream message of an earlier file apart
};

}  // namespace quaylet
