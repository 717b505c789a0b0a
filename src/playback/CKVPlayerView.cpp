#include "playback/CKVPlayerView.h"

#include "Style/CBitmapSlider.h"
#include "devices/TSearchFile.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CImageDlg.h"
#include "playback/CKVMediaSlider.h"
#include "playback/MyMessageBox.h"
#include "playback/PlayBarLogic.h"
#include "playback/PlayerGrid.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TLocalPlayToolDlg.h"

#include <QtGui/QPainter>

namespace quaylet {

CImageDlg* g_pImageDlgs[4] = {};

namespace {
constexpr int kTimerMs = 50;
const QString kNoTime = QStringLiteral("00:00/00:00");
}  // namespace

CKVPlayerView::CKVPlayerView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CKVPlayerView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_strDownloadFolder = GetProgramFolder() + QStringLiteral("/Download");
    m_playBar = new TLocalPlayToolDlg(this);
    m_timer.start(kTimerMs, this);
    m_searchFile = std::make_unique<TSearchFile>();
    const QString background = PlaybackSkinFile(QStringLiteral("PlayerBg.bmp"));
    for (int i = 0; i < 4; ++i) {
        m_windows[i] = new CImageDlg(this);
        m_windows[i]->setObjectName(QStringLiteral("CImageDlg%1").arg(i));
        m_windows[i]->SetBackgroundImage(background);
        m_windows[i]->SetIndex(i);
        m_windows[i]->SetEndOfFileHandler([this](int index) { OnWindowFileEnd(index); });
        m_windows[i]->show();
        g_pImageDlgs[i] = m_windows[i];
    }
    LayOutWindows();
}

CKVPlayerView::~CKVPlayerView() {
    m_timer.stop();
    for (CImageDlg*& window : g_pImageDlgs)
        if (std::find(std::begin(m_windows), std::end(m_windows), window) != std::end(m_windows)) window = nullptr;
}

// ---- layout and selection ----

QRect CKVPlayerView::VideoArea() const { return PlayerVideoArea(rect(), m_playBar->geometry().top()); }

void CKVPlayerView::resizeEvent(QResizeEvent*) {
    m_playBar->setGeometry(0, height() - TLocalPlayToolDlg::kHeight, width(), TLocalPlayToolDlg::kHeight);
    LayOutWindows();
}

void CKVPlayerView::LayOutWindows() {
    const QRect area = VideoArea();
    if (area.isEmpty()) return;  // too small: the windows stay where they were
    if (m_nWindowCount == 1) {
        for (int i = 0; i < 4; ++i)
            if (i != m_nSelected) m_windows[i]->hide();
        CImageDlg* shown = m_windows[m_nSelected];
        shown->setGeometry(PlayerSingleCell(area));
        shown->show();
        if (!shown->IsPlaying()) shown->update();
    } else {
        for (int i = 0; i < 4; ++i) {
            m_windows[i]->setGeometry(PlayerGridCell(area, 2, i));
            if (!m_windows[i]->IsPlaying()) m_windows[i]->update();
            m_windows[i]->show();
        }
    }
    // The window shown alone stays the selected one; in the grid the index is within the count.
    SelectWindow(std::min(m_nSelected, m_nWindowCount == 1 ? 3 : m_nWindowCount - 1));
}

void CKVPlayerView::SelectWindow(int index) {
    if (index >= m_nWindowCount && m_nWindowCount != 1) index = 0;
    m_nSelected = std::clamp(index, 0, 3);
    const CImageDlg* window = m_windows[m_nSelected];
    m_playBar->SpeedSlider()->SetPos(SpeedPositionOfStep(window->SpeedStep()));
    if (window->IsPlaying()) {
        ShowPlaying(window);
        m_playBar->SetState(window->IsPaused() ? kPlayBarPaused : kPlayBarPlaying);
        m_playBar->MarkButton(TLocalPlayToolDlg::kSound, window->IsSoundOn());
        m_playBar->MarkButton(TLocalPlayToolDlg::kClip, window->IsClipRecording());
    } else {
        m_nTotal = 0;
        m_playBar->TimeLine()->SetPos(0);
        m_playBar->SetTimeText(kNoTime);
        m_playBar->SetState(kPlayBarIdle);
    }
    update();
}

void CKVPlayerView::ShowPlaying(const CImageDlg* window) {
    m_nTotal = window->GetTotalSeconds();
    m_playBar->TimeLine()->SetRange(0, m_nTotal);
}

void CKVPlayerView::ToggleSplit(int index) {
    if (m_nWindowCount == 1) {
        m_nWindowCount = 4;
        LayOutWindows();
        return;
    }
    m_nSelected = std::clamp(index, 0, 3);
    m_nWindowCount = 1;
    LayOutWindows();
}

void CKVPlayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(82, 82, 82));
    const QRect area = VideoArea();
    if (area.isEmpty()) return;
    // What the windows leave uncovered is near black; the selected one gets a red frame.
    painter.fillRect(area, QColor(10, 10, 10));
    painter.fillRect(m_windows[m_nSelected]->geometry().adjusted(-1, -1, 1, 1), QColor(255, 0, 0));
}

LPARAM CKVPlayerView::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_PLAYWND_SELECT) SelectWindow(int(msg.wParam()));
    else if (msg.message() == WM_PLAYWND_TOGGLE_SPLIT) ToggleSplit(int(msg.wParam()));
    return 0;
}

// ---- the timer ----

void CKVPlayerView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) OnTimerTick();
}

void CKVPlayerView::OnTimerTick() {
    for (int i = 0; i < 4; ++i) {
        CImageDlg* window = m_windows[i];
        if (!window->IsPlaying()) continue;
        const int position = window->GetPositionSeconds();
        if (i == m_nSelected) {
            if (!m_playBar->TimeLine()->IsDragging()) m_playBar->TimeLine()->SetPos(std::clamp(position, 0, m_nTotal));
            m_playBar->SetTimeText(PlayTimeText(position, m_nTotal));
            if (position >= m_nTotal) OnStop();
        } else if (position >= window->GetTotalSeconds()) {
            window->StopPlayback();
            m_playBar->SetTimeText(kNoTime);
        }
    }
}

void CKVPlayerView::OnWindowFileEnd(int index) {
    if (index == m_nSelected) ResetPlayBar();
}

void CKVPlayerView::ResetPlayBar() {
    m_nTotal = 0;
    m_playBar->TimeLine()->SetPos(0);
    m_playBar->SetTimeText(kNoTime);
    m_playBar->SpeedSlider()->SetPos(30);
    m_nSpeedPos = 30;
    m_playBar->SetState(kPlayBarIdle);
}

// ---- play operations ----

bool CKVPlayerView::PlayLocalFile(const QString& path) {
    CImageDlg* window = SelectedWindow();
    if (window->IsPlaying()) OnStop();
    m_strCurrentFile = path;
    if (!window->OpenLocalRecordFile(path)) return false;
    ShowPlaying(window);
    m_playBar->SetState(kPlayBarPlaying);
    return true;
}

int CKVPlayerView::AddFinishedFile(const QString& path, qint64 size) {
    if (!m_mainWindow || !m_mainWindow->Downloaded()) return -1;
    int count;
    {
        std::lock_guard<std::mutex> lock(m_listLock);
        count = m_mainWindow->Downloaded()->AddFinishedRow(path, size);
    }
    if (count > 0) m_mainWindow->SetDownloadedCount(count);
    return count;
}

bool CKVPlayerView::IsSearchIdle() {
    if (!m_bSearching) return true;
    MyMessageBox(GetPlaybackText(10084), GetPlaybackText(10009), kBoxOk, this).DoModal();
    return false;
}

// ---- play bar commands ----

void CKVPlayerView::OnPlay() {
    CImageDlg* window = SelectedWindow();
    if (window->IsSingleFrame()) {
        if (window->IsOpen()) window->LeaveSingleFrame();
        if (window->IsPaused()) window->TogglePause();
        m_playBar->SetState(kPlayBarPlaying);
        m_playBar->MarkButton(TLocalPlayToolDlg::kSingleFrame, false);
    } else if (window->IsPaused()) {
        window->TogglePause();
        m_playBar->SetState(kPlayBarPlaying);
    } else {
        // Play on a window that plays starts its file again from the beginning.
        const QString file = window->FileName().isEmpty() ? m_strCurrentFile : window->FileName();
        if (!window->OpenLocalRecordFile(file)) return;
        ShowPlaying(window);
        m_playBar->SetState(kPlayBarPlaying);
    }
}

void CKVPlayerView::OnPause() {
    if (SelectedWindow()->TogglePause()) m_playBar->SetState(kPlayBarPaused);
}

void CKVPlayerView::OnStop() {
    SelectedWindow()->StopPlayback();
    ResetPlayBar();
}

void CKVPlayerView::OnStopAll() {
    for (CImageDlg* window : m_windows) window->StopPlayback();
    OnStop();
}

void CKVPlayerView::OnSingleFrame() {
    CImageDlg* window = SelectedWindow();
    if (!window->IsSingleFrame()) {
        m_playBar->SetState(kPlayBarSingleFrame);
        m_playBar->MarkButton(TLocalPlayToolDlg::kSingleFrame, true);
    }
    if (window->IsOpen()) window->StepFrame();
}

void CKVPlayerView::OnSound() {
    m_playBar->MarkButton(TLocalPlayToolDlg::kSound, SelectedWindow()->ToggleSound());
}

void CKVPlayerView::OnClip() {
    CImageDlg* window = SelectedWindow();
    if (!m_mainWindow) return;  // no clip folder to write into
    window->ToggleClipRecording(m_mainWindow->ClipFolder());
    m_playBar->MarkButton(TLocalPlayToolDlg::kClip, window->IsClipRecording());
}

void CKVPlayerView::OnCapture() {
    if (m_mainWindow) SelectedWindow()->CapturePicture(m_mainWindow->CaptureFolder());
}

void CKVPlayerView::OnSpeed(int code, int sliderPosition) {
    SelectedWindow()->SetSpeedStep(SpeedStepOfCode(code));
    m_nSpeedPos = sliderPosition;
}

void CKVPlayerView::SeekSelected(int seconds) {
    CImageDlg* window = SelectedWindow();
    if (!window->IsOpen()) return;
    // A paused window plays after a seek, so the bar shows it playing.
    window->TogglePause();
    window->SeekTo(seconds);
    window->ResumeForSeek();
    if (m_playBar->State() == kPlayBarPaused) m_playBar->SetState(kPlayBarPlaying);
}

}  // namespace quaylet
