#pragma once
// One of the four player windows of local playback. Window i plays row i of the record time
// bar file after file through the player library, shows the caption and the play time, carries
// out the tool bar's commands when it is the selected window, seeks on a pick, and moves the
// row's marker once a second. The player's callback only posts: the end of a file comes back as
// WM_PLAY_NEXT_FILE, a finished snapshot goes to the main window as a copy of its path.
#include "RecFileInfo.h"
#include "platform/Messages.h"
#include "platform/WinTime.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <atomic>

class CColorStatic;
class CShowStaic;
class TLocalPlayMngDlg;
class VideoSurface;

constexpr unsigned WM_PLAY_NEXT_FILE = WM_USER + 1096;

class TLocalPlayDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    TLocalPlayDlg(TLocalPlayMngDlg* manager, QWidget* parent);
    ~TLocalPlayDlg() override;

    void SetWndIndex(int index);
    int GetWndIndex() const { return m_nWndIndex; }

    int PlayFile(const QString& path);
    void CloseFile();
    void StopPlay();
    void ResetState();
    void Play(int mode, bool allRows);
    void PausePlay();
    void PlayOneByOne();
    void SetSpeed(int speed);
    void SetPlaySpeed(int code, int position);
    void SwitchSound();
    void SnapShot();
    void CutRecord();
    void ChangePlayPos();
    void PlayNextFile();
    void UpdatePlayTime();
    void SetTimeText(const QString& text);
    void MaxWnd();
    // What a click in the video area does: select this window and mirror its state.
    void OnSelectClick();

    VideoSurface& Video() const { return *m_video; }
    // The caption as shown (cut to the title strip) and its tool tip (the playing file's path).
    QString CaptionText() const;
    QString CaptionToolTip() const;
    QRect TimeRect() const { return m_rcTime; }

    bool m_bMaxWnd = false;
    int m_nWndIndex = -1;
    QRect m_rcWnd;
    QDate m_dtRecDate = QDate(1899, 12, 30);
    bool m_bOpenFile = false;
    QRect m_rcTime;
    QString m_strTime = QStringLiteral("0000-00-00 00:00:00");
    bool m_bSearching = false;
    int m_lPort = 0;
    bool m_bPause = false;
    bool m_bRecCut = false;
    bool m_bOneByOne = false;
    bool m_bPlaying = false;
    bool m_bSound = false;
    QString m_strFileName;
    int m_nSpeed = 0;
    int m_nSpeedPos = 30;
    int m_nVolume = 64;
    int m_nFileIndex = 0;
    _recfile_detail_t m_RecDetail;
    int m_nTotalTime = 0;
    QString m_strCutFile;

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void PlayMsgCallBack(int port, int message, std::intptr_t parameter, void* user);
    bool IsSelected() const;
    void ShowToolState(int state);
    void ShowIdlePicture(bool show);
    void SetCaptionToName();
    // Shows text as the caption, cut in the middle to its width, with tip as its tool tip.
    void SetCaption(const QString& text, const QString& tip);
    void FitCaption();
    // Seeks the open file to P, counted from the file's start S, capped at its length.
    void SeekFromStart(const SYSTEMTIME& start, const SYSTEMTIME& picked);
    void ApplyCarriedSpeed(bool moveSlider);
    void EndRowPlayback();
    void ReleaseSoundButton();

    TLocalPlayMngDlg* m_manager;
    CColorStatic* m_caption = nullptr;
    QString m_captionWhole;  // the caption's text before it was cut to the strip
    CShowStaic* m_idle = nullptr;
    VideoSurface* m_video = nullptr;
    QBasicTimer m_playTimer;
    std::atomic<QObject*> m_shotTarget{nullptr};
};
