/*
 * Plays one row of recorded files in one window, from opening a file on a player port to closing
 * it when the row ends. PlayFile opens the port and starts the timer, and the caller then stores
 * the file's details and sets m_bOpenFile. The end of a file arrives as a posted message, on which
 * PlayNextFile closes the port and opens the next file. Timer ticks and picks on the time bar both
 * work from the start time in m_RecDetail. A port must go through CloseFile before ResetState,
 * which only forgets it.
 */
#include "TLocalPlayDlg.h"

#include "LocalPlayHooks.h"
#include "LocalPlayPaths.h"
#include "LocalPlayToolTable.h"
#include "TLocalPlayMngDlg.h"
#include "TimeBarMath.h"

#include "Style/CBitmapSlider.h"
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "Style/CShowStaic.h"
#include "Style/MiddleCut.h"
#include "Style/SkinPaths.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/FileFaultText.h"
#include "platform/FreeFileName.h"
#include "platform/Trace.h"
#include "platform/UiThread.h"
#include "platform/VideoSurface.h"
#include "platform/WinTime.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <cerrno>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace LocalPlayTool;

namespace {

// How often timerEvent reads the player's position, which comes in whole seconds.
constexpr int kPlayTimerMs = 1000;

// A missing skin file gives a null image, which paintEvent tests for before drawing.
const QImage& TitleStrip() {
    // Loaded once for all windows.
    static const QImage strip(SkinFile(QStringLiteral("PreViewTitle.bmp")));
    return strip;
}

// Goes through a count of seconds, so minutes, hours and dates carry: 23:59:50 plus 15 seconds is
// 00:00:05 of the next day.
SYSTEMTIME AddSeconds(const SYSTEMTIME& t, int seconds) {
    return SecondsToLocalTime(LocalTimeToSeconds(t) + seconds);
}

int AskYesNo(int text) { return MyMessageBox(GetLangText(text), GetLangText(10292), MB_YESNO).DoModal(); }

// The caption lies on the 14-pixel title strip, 13 pixels of it usable.
constexpr int kCaptionHeight = 13;

// The font at the largest pixel size whose whole line, descenders included, fits the height: the
// program's usual font cut the underscores of a record file's name off, so the name read wrong.
QFont FontFittingHeight(QFont font, int height) {
    // Tries 13, 12 and so on down to 7 for a height of 13 and stops at the first size that fits.
    // If none fits, the font is left at 7 pixels; for a height of 6 or less it comes back
    // unchanged.
    for (int pixels = height; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= height) break;
    }
    return font;
}

// The written snapshot named whole (the notice shows only its text), or that none was written and why.
// ui-text-ids: 12493 10148
void NotifySnapshotOutcome(const localplay::SnapshotTarget& target, bool written, int error) {
    if (written) {
        LocalPlayNotify(0, GetLangText(12493) + QLatin1Char(' ') + QDir::toNativeSeparators(target.file), target.file);
        return;
    }
    if (!target.file.isEmpty()) QFile::remove(target.file);  // the empty name it claimed
    LocalPlayNotify(0, GetLangText(10148) + ' ' + FileNotSavedText(target.file, error, GetLangText), QString());
}

}  // namespace

TLocalPlayDlg::TLocalPlayDlg(TLocalPlayMngDlg* manager, QWidget* parent) : QWidget(parent), m_manager(manager) {
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_video = new VideoSurface(this);
    // Created after the video surface and given the same geometry, so the idle picture covers it
    // while visible.
    m_idle = new CShowStaic(this);
    m_idle->SetImage(SkinFile(QStringLiteral("PlayBackBG.png")), false, true, 0);
    // Clicks pass through the idle picture to the video surface below, where eventFilter picks
    // them up. Without this an idle window could not be selected.
    m_idle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption = new CColorStatic(this);
    m_caption->SetTextColor(RGBRef(255, 255, 255));
    m_caption->setFont(FontFittingHeight(m_caption->font(), kCaptionHeight));
    m_video->installEventFilter(this);
    QM_Initial();
}

TLocalPlayDlg::~TLocalPlayDlg() {
    // The player must not call back into a window that is gone.
    if (m_lPort) {
        // Only the port is released here. CloseFile also works on the manager's tool bar and time
        // bar, which may already be destroyed when this child window goes.
        QM_SetMSGCallBack(m_lPort, nullptr, nullptr);
        QM_Stop(m_lPort);
        QM_CloseRecFile(m_lPort);
    }
}

// The index counts from 0 and is also the row number on the time bar; the caption shows it plus
// one, so window 0 is captioned with 1.
void TLocalPlayDlg::SetWndIndex(int index) {
    m_nWndIndex = index;
    SetCaptionToName();
}

QString TLocalPlayDlg::CaptionText() const { return m_caption->text(); }
QString TLocalPlayDlg::CaptionToolTip() const { return m_caption->toolTip(); }

void TLocalPlayDlg::SetCaptionToName() { SetCaption(GetLangText(10099) + QString::number(m_nWndIndex + 1), QString()); }

void TLocalPlayDlg::SetCaption(const QString& text, const QString& tip) {
    // The uncut text is kept so that FitCaption can cut it afresh after each resize; cutting the
    // shown text again would never bring letters back when the window grows.
    m_captionWhole = text;
    m_caption->setToolTip(tip);
    FitCaption();
}

void TLocalPlayDlg::FitCaption() {
    m_caption->setText(CutInTheMiddle(m_captionWhole, m_caption->fontMetrics(), m_caption->contentsRect().width()).shown);
}

bool TLocalPlayDlg::IsSelected() const { return m_manager->m_nSelWnd == m_nWndIndex; }

// The tool bar shows the selected window's state only; the other windows keep theirs to themselves.
void TLocalPlayDlg::ShowToolState(int state) {
    if (IsSelected()) m_manager->ToolDlg().SetToolState(state);
}

void TLocalPlayDlg::ShowIdlePicture(bool show) {
    m_idle->setVisible(show);
    if (show) m_video->clearFrame();
    m_idle->update();
}

// ---- geometry and painting ----

void TLocalPlayDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect c = rect();
    const QRect video(QPoint(c.left() + 1, c.top() + 14), QPoint(c.right() - 1, c.bottom() - 1));
    m_video->setGeometry(video);
    m_idle->setGeometry(video);
    m_caption->setGeometry(QRect(c.left() + 10, c.top() + 1, c.width() - 159, kCaptionHeight));
    // The caption's width has just changed, so the cut made for the old width no longer fits.
    FitCaption();
    m_rcTime = QRect(QPoint(c.right() + 1 - 120, c.top() + 1), QPoint(c.right() + 1 - 5, c.top() + 13));
}

// Draws the frame from three pieces of the strip: 3 pixels of its left end stretched down the
// window's height, its middle stretched across the title, and its right end. The time is drawn
// here as text, not held in a child widget.
void TLocalPlayDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect c = rect();
    painter.fillRect(c, QColor(27, 27, 27));
    const QImage& strip = TitleStrip();
    // The middle piece is w - 10 pixels wide in the strip, so a strip of 10 pixels or less would
    // leave nothing to stretch.
    if (!strip.isNull() && strip.width() > 10) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int w = strip.width();
        const int h = strip.height();
        painter.drawImage(QRect(c.left() + 2, c.top(), 3, c.height()), strip, QRect(0, 0, 3, h));
        painter.drawImage(QRect(c.left() + 5, c.top(), c.width() - 7, 14), strip, QRect(5, 0, w - 10, h));
        painter.drawImage(QRect(c.right() + 1 - 5, c.top(), 3, 14), strip, QRect(w - 3, 0, 3, h));
    }
    painter.setPen(QPen(QColor(100, 100, 100), 2));
    painter.drawRect(c);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(QColor(0, 255, 255));
    painter.drawText(m_rcTime, Qt::AlignHCenter | Qt::AlignVCenter, m_strTime);
    if (m_lPort) QM_Refresh(m_lPort);
}

void TLocalPlayDlg::SetTimeText(const QString& text) {
    m_strTime = text;
    // Only the time's rectangle is repainted, as this runs at every tick of the play timer.
    update(m_rcTime);
}

// ---- player callback: posts only ----

void TLocalPlayDlg::PlayMsgCallBack(int port, int message, std::intptr_t parameter, void* user) {
    VTRACE("PlayMsgCallBack port=%d msg=0x%x\n", port, message);
    auto* window = static_cast<TLocalPlayDlg*>(user);
    if (message == QM_MSG_FILE_END) {
        // Posted because PlayNextFile stops and closes the port, which must not happen inside that
        // port's own callback.
        PostMsg(window, WM_PLAY_NEXT_FILE, 0, 0);
    } else if (message == QM_MSG_SHOT_FINISHED && parameter) {
        // A copy of the path, posted: a send from here could wait on a UI thread that is
        // stopping this very player.
        auto path = std::make_unique<std::string>(reinterpret_cast<const char*>(parameter));
        PostMsg(window->m_shotTarget.load(), WM_DEV_SHOT_FINISHED, 0, 0, std::move(path));
    }
}

// ---- open, close, reset ----

int TLocalPlayDlg::PlayFile(const QString& path) {
    if (path.isEmpty()) return -1;
    if (m_lPort) CloseFile();
    int port = 0;
    if (QM_OpenRecFile(WideToAnsi(path).c_str(), &port) != 0) return -1;
    m_lPort = port;
    // Stored before the callback is registered, because the callback reads it. It is atomic since
    // the reader may be on the player's thread while this runs on the UI thread.
    m_shotTarget = LocalPlayMainWindow();
    QM_SetMSGCallBack(port, &TLocalPlayDlg::PlayMsgCallBack, this);
    int seconds = 0;
    // A file whose length cannot be read counts as not playable, even though it opened.
    if (QM_GetFileTotalTime(port, &seconds) != 0) {
        // CloseFile acts only on an open row file; this one never was.
        QM_SetMSGCallBack(port, nullptr, nullptr);
        QM_CloseRecFile(port);
        m_lPort = 0;
        return -1;
    }
    QM_SetVertBlank(port, 0);
    m_bPlaying = true;
    m_strFileName = path;
    // The name tells the files of a row apart; the folders above it all share their start.
    SetCaption(QFileInfo(path).fileName(), QDir::toNativeSeparators(path));
    QM_Play(port, m_video);
    // CloseFile leaves m_nSpeed alone, so the next file of a row starts at the speed of the one
    // before. Play sets it to 0 through ResetState before a row's first file.
    QM_SetSpeed(port, m_nSpeed);
    QM_GetFileTotalTime(port, &m_nTotalTime);
    VTRACE("%s total time = %d\n", WideToAnsi(path).c_str(), m_nTotalTime);
    m_playTimer.start(kPlayTimerMs, this);
    return 0;
}

// Ends the open file but keeps m_nFileIndex and m_nSpeed, which PlayNextFile needs to go on with
// the row. ResetState is the step that clears them.
void TLocalPlayDlg::CloseFile() {
    if (!m_bOpenFile) {
        // A port opened for a file that then failed to count as open is still closed.
        if (m_lPort) {
            QM_SetMSGCallBack(m_lPort, nullptr, nullptr);
            QM_Stop(m_lPort);
            QM_CloseRecFile(m_lPort);
            m_lPort = 0;
        }
        return;
    }
    // The clip and the sound are ended while the port is still open, as both calls need it.
    // CutRecord also makes the row's marker active again, so it has to come before the marker is
    // switched off below.
    if (m_bRecCut) CutRecord();
    // SwitchSound toggles, so it may be called only while the sound is on.
    if (m_bSound) SwitchSound();
    if (IsSelected()) {
        m_manager->ToolDlg().SetToolState(1);
        m_manager->TimeBar().SetMarkerActive(m_nWndIndex, false, false);
        if (m_bOneByOne) {
            m_manager->ToolDlg().Button(kOneByOne)->SetChecked(false);
            m_bOneByOne = false;
        }
    }
    ShowIdlePicture(true);
    m_playTimer.stop();
    if (m_lPort) {
        // The callback goes first, so that stopping the player cannot post a file end and set off
        // PlayNextFile for a file closed on purpose.
        QM_SetMSGCallBack(m_lPort, nullptr, nullptr);
        QM_Stop(m_lPort);
        QM_CloseRecFile(m_lPort);
    }
    m_lPort = 0;
    m_bOpenFile = false;
}

void TLocalPlayDlg::StopPlay() {
    if (!m_bOpenFile) return;
    // The file is closed before the reset, because ResetState sets m_lPort to 0 and the port could
    // then no longer be closed.
    CloseFile();
    update();
    ResetState();
}

// Puts the window back to its state before any file. It closes nothing: the port must already be
// closed, or its number is lost.
void TLocalPlayDlg::ResetState() {
    m_bOpenFile = m_bRecCut = m_bPause = m_bPlaying = m_bSound = m_bOneByOne = false;
    m_lPort = 0;
    m_strTime = QStringLiteral("0000-00-00 00:00:00");
    m_strFileName.clear();
    m_nSpeed = 0;
    // Position 30 is the slider's place for speed 0, so the two are reset together.
    m_nSpeedPos = 30;
    m_nVolume = 64;
    m_nFileIndex = 0;
    // The sliders are shared by the four windows and show the selected one, so a reset of another
    // window must not move them.
    if (IsSelected()) {
        m_manager->ToolDlg().SpeedSlider().SetPos(30);
        m_manager->ToolDlg().SoundSlider().SetPos(64);
    }
    SetCaptionToName();
    update(m_rcTime);
}

// ---- play commands ----

void TLocalPlayDlg::Play(int mode, bool allRows) {
    if (mode != 0) return;
    CVideoRecordTimeCtrl& bar = m_manager->TimeBar();
    _recfile_detail_t first;
    const bool rowHasFiles = bar.GetRecordFile(first, m_nWndIndex, 0);
    if (!m_bOpenFile) {
        if (!rowHasFiles) return;
        ResetState();
        if (PlayFile(AnsiToWide(first.path)) != 0) {
            // ResetState has left m_nFileIndex at 0, so PlayNextFile goes on with file 1, or ends
            // the row if there is no such file.
            PostMsg(this, WM_PLAY_NEXT_FILE, 0, 0);  // the next file is tried
        } else {
            ShowToolState(2);
            bar.SetMarkerTime(m_nWndIndex, 0, 0, 0, allRows);
            bar.SetMarkerActive(m_nWndIndex, true, allRows);
            // UpdatePlayTime adds the played seconds to this file's start time, and the names of
            // snapshots and clips are made from its device and channel.
            m_RecDetail = first;
            m_bOpenFile = true;
            m_nSpeed = 0;
            ReleaseSoundButton();
        }
    } else if (m_bPause) {
        QM_Pause(m_lPort, 0);
        m_bPause = false;
        m_bPlaying = true;
        ShowToolState(2);
    } else if (m_bOneByOne) {
        QM_SetSpeed(m_lPort, m_nSpeed);
        m_manager->ToolDlg().Button(kOneByOne)->SetChecked(false);
        m_bOneByOne = false;
        QM_Pause(m_lPort, 0);
        m_bPause = false;
        m_bPlaying = true;
        ShowToolState(2);
    }
    // If the first file failed to open, m_bOpenFile is still false and the idle picture stays.
    if (rowHasFiles && m_bOpenFile) ShowIdlePicture(false);
}

void TLocalPlayDlg::ReleaseSoundButton() {
    CPngButton* sound = m_manager->ToolDlg().Button(kSound);
    sound->SetChecked(false);
    sound->SetToolTipText(GetLangText(10196), true);
}

void TLocalPlayDlg::PausePlay() {
    if (!m_lPort) return;
    QM_Pause(m_lPort, 1);
    m_bPause = true;
    m_bPlaying = false;
    ShowToolState(4);
}

// The first call enters step mode and lifts a pause; later calls skip that and only ask the player
// for the next step. Play leaves the mode again.
void TLocalPlayDlg::PlayOneByOne() {
    if (!m_lPort) return;
    if (!m_bOneByOne) {
        ShowToolState(3);  // also normal speed on the selected window
        m_manager->ToolDlg().Button(kOneByOne)->SetChecked(true);
        if (m_bPause) {
            QM_Pause(m_lPort, 0);
            m_bPause = false;
        }
        m_bOneByOne = true;
    }
    QM_OneByOne(m_lPort);
}

void TLocalPlayDlg::SetSpeed(int speed) {
    // Speeds run from -4 to 4 with 0 as normal; a value outside is ignored rather than capped.
    if (!m_lPort || speed < -4 || speed > 4) return;
    QM_SetSpeed(m_lPort, speed);
    // Read back from the player, so m_nSpeed holds the speed it really took, and that is what the
    // next file gets.
    QM_GetSpeed(m_lPort, &m_nSpeed);
}

void TLocalPlayDlg::SetPlaySpeed(int code, int position) {
    if (!m_lPort) return;
    if (const auto speed = localplay::SpeedOfCode(code)) SetSpeed(*speed);
    // The slider position is kept even when the code stands for no speed, so selecting this window
    // again puts the slider back where it was left.
    m_nSpeedPos = position;
}

// Toggles the sound of this window's port. The flag and m_nSoundWnd change for any window, but the
// button only for the selected one. In m_nSoundWnd, -1 means that no window has the sound.
void TLocalPlayDlg::SwitchSound() {
    CPngButton* button = m_manager->ToolDlg().Button(kSound);
    if (!m_bSound) {
        QM_OpenSound(m_lPort);
        if (IsSelected()) {
            button->SetChecked(true);
            button->SetToolTipText(GetLangText(10197), true);
        }
        m_manager->m_nSoundWnd = m_nWndIndex;
    } else {
        QM_CloseSound(m_lPort);
        if (IsSelected()) {
            button->SetChecked(false);
            button->SetToolTipText(GetLangText(10196), true);
        }
        m_manager->m_nSoundWnd = -1;
    }
    m_bSound = !m_bSound;
}

// ---- snapshot and clip ----

void TLocalPlayDlg::SnapShot() {
    const QDateTime now = QDateTime::currentDateTime();
    const localplay::SnapshotTarget target =
        localplay::SnapshotPath(LocalPlayCaptureFolder(), m_RecDetail.device, m_RecDetail.channel, m_dtRecDate, now.time());
    // The folders must exist before a name can be claimed in them.
    CreateAllDirectories(target.file);
    const QString named = ToNativePath(target.file);
    // Two pictures of one second are two files: the name is claimed before the player writes,
    // and the operator is told the name claimed.
    localplay::SnapshotTarget claimed = target;
    // Cleared first because a successful call does not reset errno; an old value could otherwise
    // be reported as the cause.
    errno = 0;
    claimed.file = named.isEmpty() ? QString() : ClaimFreeFileName(named);
    // The picture is written on the player's thread; the operator hears of it once it is on disk.
    const int claimError = claimed.file.isEmpty() && !named.isEmpty() ? errno : 0;
    // Captures the claimed name by value, as the player calls this after SnapShot has returned.
    // PostToUiThread then brings the notice back to the UI thread.
    const auto tellOutcome = [claimed](bool written, int error) {
        PostToUiThread([claimed, written, error] { NotifySnapshotOutcome(claimed, written, error); });
    };
    if (claimed.file.isEmpty()) {  // no name could be made there: nothing of the operator's is removed
        LocalPlayNotify(0, GetLangText(10148) + ' ' + FileNotSavedText(target.file, claimError, GetLangText), QString());
        return;
    }
    // With no port, or when the player refuses, tellOutcome is not relied on: the failure is told
    // here, which also removes the empty file that claimed the name.
    if (!m_lPort || QM_Snapshot(m_lPort, WideToAnsi(claimed.file).c_str(), 0, tellOutcome) != 0)
        NotifySnapshotOutcome(claimed, false, 0);
}

// Toggles the recording of a clip: the first call claims a file and starts, the next one stops.
// CloseFile uses the second half to end a clip together with its file.
void TLocalPlayDlg::CutRecord() {
    CPngButton* button = m_manager->ToolDlg().Button(kRecCut);
    if (m_bRecCut) {
        QM_ClipEnd end;
        // A result of 0 means the clip is complete; otherwise end tells how many seconds were
        // kept, how many were asked for, and the error.
        const bool whole = QM_StopRecord(m_lPort, &end) == 0;
        button->SetChecked(false);
        m_manager->TimeBar().SetMarkerActive(m_nWndIndex, true, false);
        m_bRecCut = false;
        if (whole) {
            LocalPlayShowInFileManager(m_strCutFile);
            return;
        }
        // Cut short (a full disk, its folder removed): told as a failure, with what is kept.
        const QString kept = KeepCutFile(m_strCutFile, end.keptSeconds > 0);
        // If KeepCutFile returns no name, the message still names the clip that was asked for, and
        // m_strCutFile becomes empty below.
        MyMessageBox(ClipCutShortText(kept.isEmpty() ? m_strCutFile : kept, end.keptSeconds, end.askedSeconds,
                                      end.error, GetLangText),
                     GetLangText(10122), MB_OK)
            .DoModal();
        m_strCutFile = kept;
        return;
    }
    // The name is built from the play time shown in the title as well as the current time, and no
    // path comes back when it cannot be made.
    const auto path = localplay::ClipPath(LocalPlayClipFolder(), m_RecDetail.recordType, m_strTime,
                                          m_RecDetail.device, m_RecDetail.channel, QDateTime::currentDateTime());
    if (!path) {
        MyMessageBox(GetLangText(11125), GetLangText(10292), MB_OK).DoModal();
        return;
    }
    CreateAllDirectories(*path);
    // Emptied before the attempt, so a start that fails does not leave the previous clip's name
    // behind.
    m_strCutFile.clear();
    // A second clip of the same second gets a name of its own: an earlier clip is never replaced.
    const QString native = ToNativePath(*path);
    errno = 0;
    const QString clip = native.isEmpty() ? QString() : ClaimFreeFileName(native);
    // Holds the reason for a failed claim. If the claim worked, it starts at 0 and QM_StartRecord
    // may fill it in.
    int error = clip.isEmpty() && !native.isEmpty() ? errno : 0;  // why no file could be made there
    if (m_lPort && !clip.isEmpty() && QM_StartRecord(m_lPort, WideToAnsi(clip).c_str(), 0, &error) == 0) {
        button->SetChecked(true);
        m_bRecCut = true;
        m_strCutFile = clip;
        // No picks on the row while a clip is recorded.
        m_manager->TimeBar().SetMarkerActive(m_nWndIndex, false, false);
    } else {
        // Claiming the name created an empty file, which must not stay behind when recording did
        // not start.
        if (!clip.isEmpty()) QFile::remove(clip);
        // The cause can come out empty; then only the general failure text is shown.
        const QString cause = FileFaultSentence(native, error, GetLangText);
        MyMessageBox(cause.isEmpty() ? GetLangText(11125) : GetLangText(11125) + ' ' + cause, GetLangText(10292), MB_OK)
            .DoModal();
    }
}

// No menu of its own: its one item, waiting for the vertical blank, has nothing to switch here.
// Pictures reach the screen through the window system's composited painting, which already
// shows each one whole, never torn.

// ---- time, next file, seek ----

void TLocalPlayDlg::UpdatePlayTime() {
    const SYSTEMTIME start = timebar::ToSystemTime(m_RecDetail.start);
    if (!m_lPort) return;
    int seconds = 0;
    QM_GetPlayTime(m_lPort, &seconds);
    // At 0 seconds the shown time and the marker are left as they are.
    if (seconds == 0) return;
    const SYSTEMTIME t = AddSeconds(start, seconds);
    SetTimeText(FormatSystemTime(t));
    m_manager->TimeBar().SetMarkerTime(m_nWndIndex, t.wHour, t.wMinute, t.wSecond, false);
}

void TLocalPlayDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_playTimer.timerId()) UpdatePlayTime();
}

// The port must already be closed here, since ResetState only forgets it. PlayNextFile and
// ChangePlayPos see to this: they close the old file, and a failed PlayFile leaves no port.
void TLocalPlayDlg::EndRowPlayback() {
    // The tool bar shows the selected window's state; another window's row ending leaves it.
    ShowToolState(1);
    m_manager->TimeBar().SetMarkerActive(m_nWndIndex, false, false);
    m_bOpenFile = false;
    ResetState();
}

void TLocalPlayDlg::ApplyCarriedSpeed(bool moveSlider) {
    // Speed 0 is normal speed, which a newly opened file already has.
    if (m_nSpeed == 0) return;
    SetSpeed(m_nSpeed);
    // Worked out after SetSpeed, which may have changed m_nSpeed to the speed the player accepted.
    m_nSpeedPos = localplay::PositionOfSpeed(m_nSpeed);
    if (moveSlider) m_manager->ToolDlg().SpeedSlider().SetPos(m_nSpeedPos);
}

// Handles the end of a file and also the retry after one that would not open. With three files and
// m_nFileIndex at 2, next is 3 and the row ends.
void TLocalPlayDlg::PlayNextFile() {
    CVideoRecordTimeCtrl& bar = m_manager->TimeBar();
    const int count = bar.GetFileCount(m_nWndIndex);
    const int next = m_nFileIndex + 1;
    if (next >= count) {  // the last file ends the row, whether it played or not
        if (m_lPort) CloseFile();
        EndRowPlayback();
        return;
    }
    _recfile_detail_t detail;
    if (!bar.GetRecordFile(detail, m_nWndIndex, next)) {
        // The row could not give the next file, so the current one is left as it is and its marker
        // is shown again.
        UpdatePlayTime();
        bar.SetMarkerActive(m_nWndIndex, true, false);
        return;
    }
    // Noted before CloseFile, which finishes the clip and clears m_bRecCut.
    const bool wasCutting = m_bRecCut;
    if (m_lPort) CloseFile();
    if (PlayFile(AnsiToWide(detail.path)) == 0) {
        m_nFileIndex = next;
        m_RecDetail = detail;
        m_bOpenFile = true;
        ShowIdlePicture(false);
        // The slider is not moved here because this window may not be the selected one; the branch
        // below moves it if it is.
        ApplyCarriedSpeed(false);
        if (IsSelected()) {
            ShowToolState(2);
            bar.SetMarkerTime(m_nWndIndex, detail.start.hour, detail.start.minute, detail.start.second, false);
            VTRACE(" start the new File play WndIndex=%d Time%d:%d:%d\n", m_nWndIndex, detail.start.hour,
                   detail.start.minute, detail.start.second);
            bar.SetMarkerActive(m_nWndIndex, true, false);
            m_manager->ToolDlg().SpeedSlider().SetPos(m_nSpeedPos);
        }
        // A clip does not run on from one file into the next: CloseFile has ended the old one, and
        // a new clip is started only if the operator agrees.
        if (wasCutting && AskYesNo(11134) == IDOK) CutRecord();
        return;
    }
    if (AskYesNo(11097) == IDOK) {
        // Moving the index onto the file that failed makes the next round try the one after it.
        // Each round goes one further, so the tries stop at the row's end, and posting keeps them
        // from nesting.
        m_nFileIndex = next;
        PostMsg(this, WM_PLAY_NEXT_FILE, 0, 0);
    } else {
        EndRowPlayback();
    }
}

void TLocalPlayDlg::SeekFromStart(const SYSTEMTIME& start, const SYSTEMTIME& picked) {
    if (CompareSystemTime(picked, start) == 0) return;
    const int seconds = GetSecondsBetween(picked, start);
    // Today's recording is still growing: its length is asked again at every pick.
    int total = 0;
    if (QM_GetFileTotalTime(m_lPort, &total) == 0) m_nTotalTime = total;
    // A pick 150 seconds after the start of a file 120 seconds long seeks to 120. A pick before
    // the start gives no positive distance and causes no seek.
    if (seconds > 0) QM_SetPlayTime(m_lPort, std::min(seconds, m_nTotalTime));
}

// Follows a pick on the time bar: within the open file it only seeks, and for another file of the
// row it closes the old one, opens the new one and then seeks.
void TLocalPlayDlg::ChangePlayPos() {
    CVideoRecordTimeCtrl& bar = m_manager->TimeBar();
    const int row = m_nWndIndex;
    SYSTEMTIME picked;
    int index = 0;
    _recfile_detail_t detail;
    if (!bar.FindPickedFile(row, picked, index) || !bar.GetRecordFile(detail, row, index)) {
        // The pick hit no file, so the marker goes back to the time being played.
        UpdatePlayTime();
        bar.SetMarkerActive(row, true, false);
        return;
    }
    const SYSTEMTIME start = timebar::ToSystemTime(detail.start);
    // Sets the time before the marker is made active again, so that it reappears at the picked
    // place.
    auto markPicked = [&] {
        bar.SetMarkerTime(row, picked.wHour, picked.wMinute, picked.wSecond, false);
        VTRACE("------------------ChangePlayPos WndIndex=%d Time%d:%d:%d\n", row, picked.wHour, picked.wMinute,
               picked.wSecond);
        bar.SetMarkerActive(row, true, false);
    };
    if (index == m_nFileIndex && m_lPort) {
        SeekFromStart(start, picked);
        markPicked();
        SetTimeText(FormatSystemTime(picked));
        return;
    }
    // Set before the file is opened, so that if opening fails, the posted message goes on with the
    // file after the picked one.
    m_nFileIndex = index;
    if (m_lPort) CloseFile();
    if (PlayFile(AnsiToWide(detail.path)) == 0) {
        ShowToolState(2);
        markPicked();
        m_RecDetail = detail;
        m_bOpenFile = true;
        ShowIdlePicture(false);
        ReleaseSoundButton();
        // Needs the new port, so it can only follow PlayFile.
        SeekFromStart(start, picked);
        SetTimeText(FormatSystemTime(picked));
        ApplyCarriedSpeed(true);
        return;
    }
    if (AskYesNo(11097) == IDOK)
        PostMsg(this, WM_PLAY_NEXT_FILE, 0, 0);
    else
        EndRowPlayback();
}

// ---- selection and enlargement ----

void TLocalPlayDlg::OnSelectClick() {
    m_manager->SelectWnd(m_nWndIndex);
    TLocalPlayToolDlg& tool = m_manager->ToolDlg();
    if (m_manager->TimeBar().GetFileCount(m_nWndIndex) > 0) {
        // A pause is tested first: a window paused while stepping has both flags set and shows the
        // paused state. State 0 below is for a row without files.
        tool.SetToolState(m_bPause ? 4 : m_bOneByOne ? 3 : m_bOpenFile ? 2 : 1);
        tool.Button(kRecCut)->SetChecked(m_bRecCut);
        tool.Button(kOneByOne)->SetChecked(m_bOneByOne);
        tool.Button(kSound)->SetChecked(m_bSound);
        tool.Button(kSound)->SetToolTipText(GetLangText(m_bSound ? 10197 : 10196), true);
    } else {
        tool.SetToolState(0);
    }
    tool.SpeedSlider().SetPos(m_nSpeedPos);
    tool.SoundSlider().SetPos(m_nVolume);
}

void TLocalPlayDlg::MaxWnd() {
    m_bMaxWnd = !m_bMaxWnd;
    if (m_bMaxWnd) {
        // Set before MaxOneWnd, which places the selection frame according to this flag.
        m_manager->m_bOneWndMax = true;
        m_manager->MaxOneWnd(m_nWndIndex);
    } else {
        m_manager->m_bOneWndMax = false;
        m_manager->SetWndLayout(m_manager->m_nWndCount, m_manager->m_nLayoutMode);
        // Set after SetWndLayout, which moves the selection to window 0 in the one-window layout.
        m_manager->m_nSelWnd = m_nWndIndex;
    }
}

void TLocalPlayDlg::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void TLocalPlayDlg::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }

// The video surface covers nearly the whole window, so its mouse events are watched here. Qt sends
// a press before a double click, so a window is selected before it is enlarged. The events are
// still passed on to the surface.
bool TLocalPlayDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_video) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OnSelectClick();
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            MaxWnd();
    }
    return QWidget::eventFilter(watched, event);
}

bool TLocalPlayDlg::event(QEvent* event) { return DispatchMsgEvent(this, event) || QWidget::event(event); }

// The manager posts the picked-time message to the window whose row was picked; the file-end
// message is posted by this window itself or from the player's callback.
LPARAM TLocalPlayDlg::OnMessage(const MsgEvent& msg) {
    switch (msg.message()) {
    case WM_RECORD_TIME_PICKED: ChangePlayPos(); return 0;
    case WM_PLAY_NEXT_FILE: PlayNextFile(); return 0;
    default: return 0;
    }
}
