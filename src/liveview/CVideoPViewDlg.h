#pragma once
// One preview window of the grid: shows at most one channel's live stream in its video area,
// with a thin title strip (title, optional bit-rate caption, six image buttons), a state text
// while the link is set up and a red "Rec" mark while the channel records. Every other part of
// the program starts and stops live video through these windows. UI thread only.
#include "devices/StreamPictureInfo.h"
#include "liveview/DigitalZoom.h"
#include "platform/Messages.h"
#include "trees/IVideoGrid.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <cstdint>
#include <memory>
#include <QtWidgets/QWidget>

class RegistryRemovalWatch;
class CIDevice;
class CPngButton;
class PreviewSurface;
class QMouseEvent;
class QWheelEvent;
class VideoSurface;

// Button identifiers of the title strip and commands of the context menu.
enum PreviewCommand : int {
    IDC_PREVIEW_CLOSE = 43203,
    IDC_PREVIEW_CAPTURE = 1126,
    IDC_PREVIEW_RECORD = 1116,
    IDC_PREVIEW_SOUND = 43201,
    IDC_PREVIEW_ZOOM_OUT = 16108,
    IDC_PREVIEW_ZOOM_IN = 1520,
    IDC_PREVIEW_TALK = 1134,
    ID_MENU_CLOSE = 32897,
    ID_MENU_RECORD = 32898,
    ID_MENU_CAPTURE = 32899,
    ID_MENU_TITLE_BARS = 32901,
    ID_MENU_EXIT_FULL_SCREEN = 32902,
    ID_MENU_BIT_RATE = 32907,
    ID_MENU_CLOSE_ALL = 32940,
    ID_MENU_STREAM_MAIN = 32955,
    ID_MENU_STREAM_SUB = 32956,
    ID_MENU_STREAM_THIRD = 32957,
    ID_MENU_TOUR_PAUSE = 32977,
    ID_MENU_TOUR_RESUME = 32978,
    ID_MENU_TOUR_GROUP_FIRST = 32981,  // .. 32990: the tour's groups by position
    ID_MENU_SOUND = 32900,
    ID_MENU_TALK = 32896,
    ID_MENU_ZOOM_IN = 32958,  // one zoom-in step, like button 1520
    ID_MENU_VIDEO_COLOUR = 30971,  // the video colour dialog
};

constexpr int kBitRateTimerId = 121;

class CVideoPViewDlg : public QWidget, public IPreviewWnd, public MessageTarget {
    Q_OBJECT
public:
    explicit CVideoPViewDlg(QWidget* parent = nullptr);
    ~CVideoPViewDlg() override;

    // ---- Play, stop, detach ----
    // 1 when the channel started or (already connected) shows here; 0 refused or failed.
    int PlayChannel(CIDevice* channel) override;
    void StopPlay() override;
    // Gives the channel up without disconnecting its stream (it moves to another window).
    void DetachChannel() override;
    CIDevice* CurrentChannel() override { return m_channel; }
    int IsPlaying() const { return m_playing; }

    // ---- State display ----
    // 2 started, 3 connecting, 4 reconnecting, 5 linked (1) or idle (0), 6 recording on (1) or
    // off (0), 9 link failed, 10 state text 11098; 7, 8 and others change nothing.
    void SetState(int state, int flag);
    // 0 none enabled, 1 only close, 2 all.
    void EnableTitleButtons(int state);
    void ShowTitleBar(int show);
    int IsTitleBarShown() const { return m_titleBar; }
    void UpdateTitle() override;
    QString TitleText() const { return m_title; }
    QString StateText() const;
    QString BitRateText() const { return m_bitRate; }

    // ---- Grid side ----
    void SetIndex(int index, int keep);
    int GetIndex() const { return m_nIndex; }
    QRect m_RectWnd;  // this window's rectangle in the grid for the current layout
    int ToggleSingleWindow();
    int IsSingleWindow() const { return m_single; }

    // ---- Actions ----
    void ToggleRecord();
    // 1 done; 0 when the window does not play or the sound or talk did not start (told).
    int SetSound(int on);
    int SetTalk(int on);
    int SoundOn() const { return m_sound; }
    int TalkOn() const { return m_talk; }
    int IsRecordShown() const { return m_recording; }
    // 1 when the picture was written (the path comes from SnapshotPath).
    int CaptureSnapshot();
    QString LastSnapshotPath() const { return m_lastSnapshot; }
    void SetStreamType(int type);
    void SetRestoreFrameLevel(int index);
    int RestoreFrameLevel() const { return m_restoreLevel; }
    void ToggleBitRate();
    void RunVideoColourDialog();
    // Sound or talk on or off through the channel's open call; told when it did not start.
    int SwitchAudio(int on, int& flag, int buttonId, int (CIDevice::*open)(int), int failedText);
    int IsBitRateOn() const { return m_bitRateOn; }
    void ShowContextMenu(const QPoint& screenPos);
    // Runs a title-strip button or menu command.
    void OnCommand(int commandId);

    // ---- Digital zoom ----
    // Shows zoom step 0..11 around the last clicked point (a window that does not play keeps
    // the step without applying it).
    void ApplyZoom(int step);
    int ZoomStep() const { return m_zoomSize; }
    const ZoomRect& ZoomRectangle() const { return m_zoomRect; }
    // The picture record read when the link came up (zero while none was read).
    const StreamPictureInfo& PictureRecord() const { return m_picture; }

    // ---- Main-stream view ----
    // 1 when a connection handle was obtained.
    int OpenMainStream();
    // Closes it and shows the normal video area again (double click).
    void CloseMainStream();
    // Closes it when the window stops playing.
    void ReleaseMainStream();
    int IsMainStreamOpen() const { return m_mainHandle != 0; }
    int IsMainStreamShown() const { return m_mainHandle != 0 && m_mainShown; }
    long MainStreamHandle() const { return m_mainHandle; }
    long MainStreamLogin() const { return m_mainLogin; }
    // A picture of the main-stream connection was written.
    void OnShotFinished(const QString& picturePath);
    // WM_DEV_LINK_OK and WM_DEV_SHOT_FINISHED of the window's own main-stream connection.
    LPARAM OnMessage(const MsgEvent& msg) override;

    // The button of an identifier (tests read its state); null for an unknown one.
    CPngButton* Button(int id) const;
    PreviewSurface* VideoArea() const { return m_video; }
    VideoSurface* MainStreamArea() const { return m_mainArea; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;

private:
    void CreateButtons();
    void LayoutChildren();
    void SetIdleTitle();
    void ClearChannelWindow();
    void ResetAfterRelease();
    void OnBitRateTick();
    void SetRecordMark(int on);
    void LogAndNotify(int eventCode, int type, int subtype, bool detailOnSuccess, bool success);
    QString DeviceDetail(int eventCode) const;
    // 1 once the picture is whole on disk; otherwise error (when given) says why (0: no picture).
    int CaptureMainStream(const QString& path, int* error = nullptr);
    void ShowZoom(const ZoomResult& result);
    void ResetZoomToPicture();
    QSize PictureSize();
    void PanTo(const QPoint& screenPos);
    void StopMainConnection();
    void RestoreTitleBarAfterMainStream();

    int m_nIndex = -1;
    CIDevice* m_channel = nullptr;  // belongs to the device registry; let go when it is deleted
    std::unique_ptr<RegistryRemovalWatch> m_removals;
    int m_playing = 0;
    int m_recording = 0;
    int m_sound = 0;
    int m_talk = 0;
    int m_bitRateOn = 0;
    int m_single = 0;
    int m_titleBar = 1;
    int m_restoreLevel = 3;
    int m_zoomSize = 0;
    QPoint m_centre;       // last pointer position in screen coordinates: the zoom centre
    ZoomRect m_zoomRect;   // the part of the picture shown
    StreamPictureInfo m_picture;  // read from the channel at link-up
    bool m_leftDown = false;
    bool m_dragArmed = false;
    long m_mainHandle = 0;      // the window's own main-stream connection
    long m_mainLogin = 0;       // its QMAGRAccess login, 0 on the other roads
    bool m_mainQm = false;      // opened through QMAGRAccess
    int m_mainShown = 0;        // the library reported the link up and the area shows
    int m_savedTitleBar = 0;    // the title-bar flag when the main stream came up
    std::uint32_t m_mainToken = 0;  // the connection's user value; messages of older ones are dropped
    QString m_title;
    QString m_bitRate;
    QString m_lastSnapshot;
    QTimer m_bitRateTimer;
    PreviewSurface* m_video = nullptr;
    VideoSurface* m_mainArea = nullptr;
    CPngButton* m_buttons[7] = {};
};
