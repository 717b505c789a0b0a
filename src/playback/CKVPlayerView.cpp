#include "playback/CKVPlayerView.h"

#include "Style/CBitmapSlider.h"
#include "devices/TSearchFile.h"
#include "platform/CodePage.h"
#include "platform/FileFaultText.h"
#include "platform/UiThread.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CFileListDlg.h"
#include "playback/CDownLoadDlg.h"
#include "playback/PlaybackFileNames.h"
#include "playback/DeviceRecordRows.h"
#include "playback/CImageDlg.h"
#include "playback/CKVMediaSlider.h"
#include "playback/MyMessageBox.h"
#include "playback/PlayBarLogic.h"
#include "playback/PlayerGrid.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TLocalPlayToolDlg.h"

#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/media/ThreadReaper.h"

#include <QtGui/QPainter>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <cstring>
#include <thread>

namespace quaylet {

CImageDlg* g_pImageDlgs[4] = {};

namespace {
constexpr int kTimerMs = 50;
const QString kNoTime = QStringLiteral("00:00/00:00");
}  // namespace

CKVPlayerView::CKVPlayerView(QWidget* parent) : QWidget(parent) {
    for (auto& slot : m_slots) slot = std::make_unique<DownloadSlot>();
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
        m_windows[i]->SetOpenedHandler([this](int index) {
            if (index == m_nSelected) ShowPlaying(m_windows[index]);
        });
        m_windows[i]->show();
        g_pImageDlgs[i] = m_windows[i];
    }
    LayOutWindows();
}

CKVPlayerView::~CKVPlayerView() {
    m_timer.stop();
    // Workers hold the slots, which live in the view: none may outlive it. The stop closes a
    // worker's connection, so the join does not wait for a recorder that went silent.
    for (auto& slot : m_slots) {
        slot->run = false;
        slot->Signal(DownloadSlot::Outcome::Stopped);
        if (slot->worker.joinable()) slot->worker.join();
        UnregisterDownloadSlot(slot->key);
    }
    for (CImageDlg*& window : g_pImageDlgs)
        if (std::find(std::begin(m_windows), std::end(m_windows), window) != std::end(m_windows)) window = nullptr;
}

// ---- layout and selection ----

QRect CKVPlayerView::VideoArea() const { return PlayerVideoArea(rect(), m_playBar->geometry().top()); }

void CKVPlayerView::resizeEvent(QResizeEvent*) {
    // A narrow view gets a taller bar, its controls on two rows.
    const int barHeight = m_playBar->HeightForWidth(width());
    m_playBar->setGeometry(0, height() - barHeight, width(), barHeight);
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
        // A window stepping frame by frame keeps that state when the view is laid out again.
        m_playBar->SetState(window->IsSingleFrame() ? kPlayBarSingleFrame
                            : window->IsPaused()    ? kPlayBarPaused
                                                    : kPlayBarPlaying);
        m_playBar->MarkButton(TLocalPlayToolDlg::kSingleFrame, window->IsSingleFrame());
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
    if (msg.message() == WM_DOWNLOAD_WORKER_END) {
        const auto end = msg.payload<DownloadWorkerEnd>();
        OnWorkerEnd(int(msg.wParam()), unsigned(msg.lParam()), end ? *end : DownloadWorkerEnd{});
    } else if (msg.message() == WM_DOWNLOAD_WORKER_GONE) {
        OnWorkerGone(int(msg.wParam()), unsigned(msg.lParam()));
    } else if (msg.message() == WM_DOWNLOAD_WORKER_PROGRESS) {
        const auto percent = msg.payload<int>();
        std::lock_guard<std::mutex> slotGuard(m_slotLock);
        const int index = int(msg.wParam());
        if (percent && g_pDownLoadDlg && index >= 0 && index < 4 && m_slots[index]->busy && !m_slots[index]->ending &&
            m_slots[index]->generation == unsigned(msg.lParam())) {
            std::lock_guard<std::mutex> listGuard(m_listLock);
            g_pDownLoadDlg->UpdateTaskProgress(m_slots[index]->taskName, *percent);
        }
    } else if (msg.message() >= WM_RECSEARCH_BEGIN && msg.message() <= WM_RECSEARCH_REFUSED) {
        OnSearchNews(msg);
    } else if (msg.message() == WM_PLAYWND_SELECT) SelectWindow(int(msg.wParam()));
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
        if (!window->IsPlaying() || window->IsOpening()) continue;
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
    ShowDownloadProgress();
}

void CKVPlayerView::ShowDownloadProgress() {
    if (m_nLastDownloadKind != 1 || !g_pDownLoadDlg) return;
    std::lock_guard<std::mutex> slotGuard(m_slotLock);
    for (auto& slot : m_slots) {
        if (!slot->busy || slot->ending || slot->kind != 1) continue;
        const int percent = DownloadPercent(slot->received, slot->sizeBytes);
        if (percent < 1 || percent > 100) continue;
        std::lock_guard<std::mutex> listGuard(m_listLock);
        g_pDownLoadDlg->UpdateTaskProgress(slot->taskName, percent);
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

bool CKVPlayerView::CanStartSearch() {
    if (!IsSearchIdle()) return false;
    if (!IsAnyDownloadBusy()) return true;
    MyMessageBox(GetPlaybackText(10085), GetPlaybackText(10009), kBoxOk, this).DoModal();
    return false;
}

// What a device search thread found, with the names the rows are labelled by as they were when
// it started.
struct CKVPlayerView::DeviceSearchAnswer {
    bool found = false;
    QmSearchFailure failure = QM_SEARCH_NO_ANSWER;
    int count = 0;
    RecordFileResult results[kMaxDeviceResults]{};
    QString deviceName;
    QString address;
    int httpPort = 0;
    int channelCode = 0;
    int biasMinutes = 0;
};

void CKVPlayerView::BeginSearch(const SearchTarget& target) {
    m_pendingSearch = target;
    m_bSearching = true;
}

QString CKVPlayerView::PendingRecorderText() const {
    return RecorderText(m_pendingSearch.deviceName, m_pendingSearch.address, m_pendingSearch.port);
}

void CKVPlayerView::TellSearchFailure(const QString& text) {
    MyMessageBox(text + '\n' + PendingRecorderText(), GetPlaybackText(10009), kBoxOk, this).DoModal();
}

void CKVPlayerView::AdoptPendingSearch() {
    const SearchTarget& target = m_pendingSearch;
    m_strDeviceName = target.deviceName;
    m_strDateText = target.dateText;
    m_strChannelText = target.channelText;
    m_strServerAddress = target.address;
    m_nServerPort = target.port;
    m_deviceLogin = target.login;
    m_nBiasMinutes = target.biasMinutes;
    m_nNvrChannels = target.nvrChannels;
}

void CKVPlayerView::SearchDeviceRecords(RecordFileQuery query) {
    const SearchTarget& target = m_pendingSearch;
    auto answer = std::make_shared<DeviceSearchAnswer>();
    answer->deviceName = target.deviceName;
    const char* address = target.login.address;
    answer->address = QString::fromLocal8Bit(address, qsizetype(strnlen(address, sizeof target.login.address)));
    answer->httpPort = target.login.portB;
    answer->channelCode = target.login.channelCode;
    answer->biasMinutes = target.biasMinutes;
    media::DeviceLoginInfo login = target.login;
    const long handle = LoginAndRemember(login);
    if (!handle) {
        OnDeviceSearchDone(*answer);
        return;
    }
    // The thread holds copies only, so it may outlive the view: a closed window drops the answer.
    const auto search = [handle, info = login, query, answer, view = QPointer<CKVPlayerView>(this)] {
        answer->found = QM_NET_SearchRecordFile(handle, &info, query, answer->results, kMaxDeviceResults,
                                                &answer->count, &answer->failure) != 0;
        PostToUiThread([view, answer] {
            if (view) view->OnDeviceSearchDone(*answer);
        });
    };
    ThreadReaper::Instance().RunBeside(search);
}

void CKVPlayerView::OnDeviceSearchDone(const DeviceSearchAnswer& answer) {
    static_assert(sizeof answer.results == sizeof m_results);
    m_bSearching = false;
    // A device that did not answer leaves the list, and the recorder its rows play from, as they
    // were: an empty list must mean the device has no such recordings, never that it was not asked.
    if (!answer.found) {
        const QString text =
            DeviceSearchFailureText(answer.failure, answer.deviceName, answer.address, answer.httpPort, GetPlaybackText);
        MyMessageBox(text, GetPlaybackText(10009), kBoxOk, this).DoModal();
        return;
    }
    AdoptPendingSearch();
    std::memcpy(m_results, answer.results, sizeof m_results);
    m_bDeviceResults = false;
    CFileListDlg* list = g_pFileListDlg;
    if (list) list->BeginFill();
    for (const nvr::RemoteFileEntry& entry :
         DeviceEntries(m_results, answer.count, answer.deviceName, answer.channelCode, answer.biasMinutes)) {
        m_bDeviceResults = true;
        if (list) list->AddFileListEntry(entry);
    }
    if (list) list->EndFill();
}

bool CKVPlayerView::PlayNvrFile(int sourceKind, const QString& fileName) {
    return m_nvrFilePlayer && m_nvrFilePlayer(sourceKind, fileName);
}

void CKVPlayerView::OnSearchNews(const MsgEvent& msg) {
    CFileListDlg* list = g_pFileListDlg;
    switch (msg.message()) {
    case WM_RECSEARCH_BEGIN:
        // The NVR took the request: the list and its recorder are this search's from now on.
        AdoptPendingSearch();
        if (list) list->BeginFill();
        m_bSearching = true;
        break;
    case WM_RECSEARCH_ROW:
        if (const auto entry = msg.payload<nvr::RemoteFileEntry>(); entry && list) list->AddFileListEntry(*entry);
        break;
    case WM_RECSEARCH_BATCH:
        m_nDownloadConcurrency = m_nNvrChannels;
        m_bDeviceResults = false;
        break;
    case WM_RECSEARCH_END:
        if (list) list->EndFill();
        m_bSearching = false;
        // A search the recorder did not finish keeps what arrived and says so: an empty or short
        // list must not pass for the recorder's whole answer.
        if (msg.wParam()) TellSearchFailure(GetPlaybackText(int(msg.wParam())));
        break;
    case WM_RECSEARCH_REFUSED:
        m_bSearching = false;
        TellSearchFailure(GetPlaybackText(int(msg.wParam())));
        break;
    }
}

bool CKVPlayerView::PlayPcNvrFile(const QString& fileName) { return PlayNvrFileIn(false, fileName); }

// playback-text-ids: 100007 100001
bool CKVPlayerView::PlayLinuxNvrFile(const QString& fileName) {
    // The selected window's own stream ends first, so replacing it is no second stream.
    if (SelectedWindow()->IsPlaying()) OnStop();
    int sameServer = 0;
    for (const CImageDlg* window : m_windows) sameServer += window->SourceAddress() == m_strServerAddress ? 1 : 0;
    if (m_nDownloadConcurrency <= 8 && sameServer > 0) {
        MyMessageBox(GetPlaybackText(100007), GetPlaybackText(100001), kBoxOk).DoModal();
        return false;
    }
    return PlayNvrFileIn(true, fileName);
}

bool CKVPlayerView::PlayNvrFileIn(bool linuxForm, const QString& fileName) {
    CImageDlg* window = SelectedWindow();
    if (window->IsPlaying()) OnStop();
    m_strCurrentFile = fileName;
    if (window->OpenNvrRecord(linuxForm, fileName, m_strServerAddress, m_nServerPort,
                              RecorderText(m_strDeviceName, m_strServerAddress, m_nServerPort)) != 0)
        return false;
    ShowPlaying(window);
    m_playBar->SetState(kPlayBarPlaying);
    return true;
}

bool CKVPlayerView::PlayDeviceRecord(const QString& indexText, std::int64_t start, std::int64_t end) {
    CImageDlg* window = SelectedWindow();
    if (window->IsPlaying()) OnStop();
    bool ok = false;
    const int index = indexText.toInt(&ok);
    // The index comes back from the list's text: only a result of the last search is played.
    if (!ok || index < 0 || index >= kMaxDeviceResults || m_results[index].name[0] == '\0') return false;
    m_nResultIndex = index;
    if (!window->StartDevicePlayback(m_deviceLogin, m_results[index], index, start, end, m_strServerAddress))
        return false;
    ShowPlaying(window);
    m_playBar->SetState(kPlayBarPlaying);
    return true;
}

// ---- play bar commands ----

void CKVPlayerView::OnPlay() {
    CImageDlg* window = SelectedWindow();
    if (window->IsSingleFrame()) {
        if (window->IsOpen() || window->IsDevicePlaying()) window->LeaveSingleFrame();
        if (window->IsPaused()) window->TogglePause();
        m_playBar->SetState(kPlayBarPlaying);
        m_playBar->MarkButton(TLocalPlayToolDlg::kSingleFrame, false);
    } else if (window->IsPaused()) {
        window->TogglePause();
        m_playBar->SetState(kPlayBarPlaying);
    } else if (window->IsDevicePlaying()) {
        m_playBar->SetState(kPlayBarPlaying);  // a device recording goes on; no file replaces it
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
    if (window->IsOpen() || window->IsDevicePlaying()) window->StepFrame();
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
    CImageDlg* window = SelectedWindow();
    // An NVR sends no faster than real time: the fast steps play at step 1.
    if (window->IsNvrSource() && code >= 17 && code <= 20) {
        window->SetSpeedStep(1);
        m_playBar->SpeedSlider()->SetPos(40);
        m_nSpeedPos = 40;
        return;
    }
    window->SetSpeedStep(SpeedStepOfCode(code));
    m_nSpeedPos = sliderPosition;
}

void CKVPlayerView::SeekSelected(int seconds) {
    CImageDlg* window = SelectedWindow();
    if (!window->IsPlaying()) return;  // a file, an NVR stream or a device recording
    // A paused window plays after a seek, so the bar shows it playing.
    window->TogglePause();
    window->SeekTo(seconds);
    window->ResumeForSeek();
    if (m_playBar->State() == kPlayBarPaused) m_playBar->SetState(kPlayBarPlaying);
}

// ---- downloads ----

QString CKVPlayerView::DownloadTargetFolder() const {
    return m_strDownloadFolder + '/' + SafePathPart(m_strDeviceName) + '/' + SafePathPart(m_strChannelText) + '/' +
           SafePathPart(m_strDateText) + '/';
}

bool CKVPlayerView::IsAnyDownloadBusy() {
    std::lock_guard<std::mutex> guard(m_slotLock);
    for (const auto& slot : m_slots)
        if (slot->busy && !slot->ending) return true;
    return false;
}

void CKVPlayerView::StopAllDownloads() {
    if (g_pDownLoadDlg) g_pDownLoadDlg->DeleteAllTasks(false);
    // Anything the list did not name (a worker that had not listed its task yet) stops too.
    QStringList names;
    {
        std::lock_guard<std::mutex> guard(m_slotLock);
        for (const auto& slot : m_slots)
            if (slot->busy && !slot->ending) names << slot->taskName;
    }
    // Each stop deletes what its own task wrote, once its worker has returned.
    for (const QString& name : names) StopDownload(name);
}

void CKVPlayerView::TellDownloadingCount() {
    if (m_mainWindow && g_pDownLoadDlg) m_mainWindow->SetDownloadingCount(g_pDownLoadDlg->RowCount());
}

// playback-text-ids: 10078 10079 10086 123804
void CKVPlayerView::StartDownload(const QString& name, const QString& sizeText, int kind, const QString& indexText) {
    const QString taskName = DownloadFileName(name, kind == 1);
    const int index = indexText.toInt();
    if (kind == 1 && (index < 0 || index >= kMaxDeviceResults || m_results[index].name[0] == '\0')) return;
    std::unique_lock<std::mutex> slotGuard(m_slotLock);
    DownloadSlot* free = nullptr;
    int slotIndex = 0;
    for (int i = 0; i < 4 && !free; ++i)
        if (!m_slots[i]->busy) free = m_slots[slotIndex = i].get();
    if (!free) {
        slotGuard.unlock();
        MyMessageBox(GetPlaybackText(10078), GetPlaybackText(10009), kBoxOk, this).DoModal();
        return;
    }
    bool running = false, stopping = false;
    for (const auto& slot : m_slots) {
        running = running || (slot->busy && !slot->ending && slot->taskName == taskName);
        stopping = stopping || (slot->busy && slot->ending && slot->taskName == taskName);
    }
    // A stopped download of the same file still ends beside the window, and its end removes its
    // file: the name stays its own until then, so that end cannot remove a new download's file.
    if (stopping) {
        slotGuard.unlock();
        MyMessageBox(GetPlaybackText(123804), GetPlaybackText(10009), kBoxOk, this).DoModal();
        return;
    }
    {
        std::lock_guard<std::mutex> listGuard(m_listLock);
        running = running || (g_pDownLoadDlg && g_pDownLoadDlg->FindTask(taskName) >= 0);
    }
    if (running) {
        slotGuard.unlock();
        MyMessageBox(GetPlaybackText(10079), GetPlaybackText(10009), kBoxOk, this).DoModal();
        return;
    }
    const QString folder = DownloadTargetFolder();
    const QString target = folder + taskName;
    const qint64 size = kind == 1 ? qint64(m_results[index].size) : qint64(sizeText.toDouble() * 1048576);
    slotGuard.unlock();

    // A file downloaded before is shown in the finished list rather than fetched again.
    if (QFile::exists(target)) {
        if (m_mainWindow && m_mainWindow->Downloaded() && !m_mainWindow->Downloaded()->SelectFinishedPath(target))
            AddFinishedFile(target, QFileInfo(target).size());
        if (m_mainWindow) PostMsg(m_mainWindow, WM_DOWNLOAD_FINISHED, 0, 0, std::make_unique<QString>(taskName));
        return;
    }
    if (!g_pDownLoadDlg || g_pDownLoadDlg->AddTask(taskName, m_nDownloadConcurrency) < 0) return;
    TellDownloadingCount();
    // The download folder is made again where it was set when it went away; when it cannot be,
    // nothing is fetched.
    const bool folderThere = QDir().mkpath(folder);
    const long login = kind == 1 && folderThere ? LoginAndRemember(m_deviceLogin) : 0;
    if (!folderThere || (kind == 1 && !login)) {
        {
            std::lock_guard<std::mutex> listGuard(m_listLock);
            g_pDownLoadDlg->RemoveTask(g_pDownLoadDlg->FindTask(taskName));
        }
        TellDownloadingCount();
        const QString why = folderThere ? QString() : QStringLiteral("\n") + QDir::toNativeSeparators(folder);
        MyMessageBox(GetPlaybackText(10086) + why, GetPlaybackText(10009), kBoxOk, this).DoModal();
        return;
    }

    std::lock_guard<std::mutex> relock(m_slotLock);
    DownloadSlot& slot = *free;
    slot.busy = true;
    slot.run = true;
    ++slot.generation;
    slot.fileName = name;
    slot.taskName = taskName;
    slot.target = target;
    slot.kind = kind;
    slot.sizeBytes = size;
    slot.received = 0;
    slot.resultIndex = index;
    slot.loginHandle = login;
    slot.serverName = m_strDeviceName;
    slot.serverAddress = m_strServerAddress;
    slot.serverPort = m_nServerPort;
    if (kind == 1) {
        slot.result = m_results[index];
        slot.login = m_deviceLogin;
        if (!slot.key) slot.key = RegisterDownloadSlot(&slot);
        slot.login.userValue = slot.key;
        slot.login.callback = &LinkStateCallback;
        StartWorker(slotIndex, [this, slotIndex] { return DeviceDownloadWorker(slotIndex); });
    } else if (m_nvrDownloadWorker) {
        StartWorker(slotIndex, [this, slotIndex] {
            m_nvrDownloadWorker(*this, slotIndex, *m_slots[slotIndex]);
            return true;
        });
    } else {
        // No NVR road in this build: the task ends at once as failed.
        PostMsg(this, WM_DOWNLOAD_WORKER_END, WPARAM(slotIndex), LPARAM(slot.generation),
                std::make_unique<DownloadWorkerEnd>());
    }
}

void CKVPlayerView::StartWorker(int slotIndex, std::function<bool()> body) {
    const unsigned generation = m_slots[slotIndex]->generation;
    // The view outlives every worker (its destructor joins them), so the last post is safe.
    m_slots[slotIndex]->worker = std::thread([this, slotIndex, generation, body = std::move(body)] {
        if (body()) PostMsg(this, WM_DOWNLOAD_WORKER_GONE, WPARAM(slotIndex), LPARAM(generation));
    });
}

bool CKVPlayerView::DeviceDownloadWorker(int slotIndex) {
    DownloadSlot& slot = *m_slots[slotIndex];
    m_nLastDownloadKind = 1;
    const std::string target = WideToAnsi(QDir::toNativeSeparators(slot.target));
    const long handle = QM_NET_DownloadRecordFileStart(slot.loginHandle, &slot.login, &slot.result, target.c_str());
    const DownloadSlot::Outcome outcome = handle ? slot.Wait() : DownloadSlot::Outcome::Failed;
    if (outcome == DownloadSlot::Outcome::Stopped) {
        qDebug("closing the download thread");
        if (!handle) return true;
        EndStoppedDeviceDownload(slotIndex, handle);
        return false;
    }
    // It told its end: its thread is returning, the stop waits for nothing.
    const int writeError = handle ? QM_NET_GetDownloadError(handle) : 0;
    if (handle) QM_NET_DownloadRecordFileStop(handle);
    // The library gave the whole file the target's name, never another file's.
    if (outcome == DownloadSlot::Outcome::Ended) slot.written = slot.target;
    // A file the disk would not take is told by its cause (a full disk), not as the device's failure.
    QStringList texts;
    if (writeError) texts << GetPlaybackText(10086) + ' ' + FileFaultSentence(slot.target, writeError, GetPlaybackText);
    PostMsg(this, WM_DOWNLOAD_WORKER_END, WPARAM(slotIndex), LPARAM(slot.generation),
            std::make_unique<DownloadWorkerEnd>(DownloadWorkerEnd{outcome == DownloadSlot::Outcome::Ended, {}, texts}));
    return true;
}

void CKVPlayerView::EndStoppedDeviceDownload(int slotIndex, long handle) {
    DownloadSlot& slot = *m_slots[slotIndex];
    const unsigned generation = slot.generation;
    {
        // The stopped download may still tell its progress or end until it is gone; with the
        // slot's key gone, none of it reaches the slot's next task.
        std::lock_guard<std::mutex> guard(m_slotLock);
        UnregisterDownloadSlot(slot.key);
        slot.key = 0;
    }
    // A device that stopped answering holds its download in a connect or read until the
    // device's time-out: it ends beside the window, which (closing, it joins this thread) must
    // not wait for it. The stop removes the download's part file, so the slot and its file name
    // are free only once it returned.
    ThreadReaper::Instance().RunBeside([handle, slotIndex, generation, view = QPointer<CKVPlayerView>(this)] {
        QM_NET_DownloadRecordFileStop(handle);
        PostToUiThread([view, slotIndex, generation] {
            if (view) view->OnWorkerGone(slotIndex, generation);
        });
    });
}

void CKVPlayerView::OnWorkerEnd(int slotIndex, unsigned generation, const DownloadWorkerEnd& end) {
    if (slotIndex < 0 || slotIndex >= 4) return;
    DownloadSlot& slot = *m_slots[slotIndex];
    QString taskName, target, recorder;
    qint64 size = 0;
    {
        std::lock_guard<std::mutex> guard(m_slotLock);
        // Stopped meanwhile, or a message of an earlier task of this slot.
        if (!slot.busy || !slot.run || slot.generation != generation) return;
        taskName = slot.taskName;
        target = slot.target;
        size = slot.sizeBytes;
        // A device's recordings come from its web port, an NVR's from its playback port.
        recorder = RecorderText(slot.serverName, slot.serverAddress, slot.kind == 1 ? slot.login.portB : slot.serverPort);
    }
    if (g_pDownLoadDlg) {
        std::lock_guard<std::mutex> listGuard(m_listLock);
        g_pDownLoadDlg->RemoveTask(g_pDownLoadDlg->FindTask(taskName));
    }
    TellDownloadingCount();
    ReleaseDownloadSlot(taskName);
    if (end.complete) {
        // Listed by the name it has on disk.
        const QString written = end.written.isEmpty() ? target : end.written;
        AddFinishedFile(written, QFileInfo(written).exists() ? QFileInfo(written).size() : size);
        return;
    }
    // A failed worker removed its own part file; the target may meanwhile be a file of the
    // operator's, which stays.
    const QStringList texts = end.texts.isEmpty() ? QStringList{GetPlaybackText(10086)} : end.texts;
    for (const QString& text : texts)
        MyMessageBox(text + '\n' + recorder, GetPlaybackText(10009), kBoxOk, this).DoModal();
}

void CKVPlayerView::ReleaseDownloadSlot(const QString& taskName) { EndSlot(taskName, false); }

void CKVPlayerView::StopDownload(const QString& taskName) { EndSlot(taskName, true); }

void CKVPlayerView::EndSlot(const QString& taskName, bool stop) {
    DownloadSlot* found = nullptr;
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(m_slotLock);
        for (auto& slot : m_slots) {
            if (!slot->busy || slot->ending || slot->taskName != taskName) continue;
            found = slot.get();
            if (stop && slot->worker.joinable()) {
                // The worker may sit in a read from a recorder that went silent: the slot, and
                // the task's name with it, stay taken until its thread says it returns
                // (OnWorkerGone), for its end removes the file it wrote.
                slot->run = false;
                slot->Signal(DownloadSlot::Outcome::Stopped);
                slot->ending = true;
                return;
            }
            worker = std::move(slot->worker);
            break;
        }
    }
    if (!found) return;
    // A released worker has posted its end and returns.
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> guard(m_slotLock);
    found->Reset();
}

void CKVPlayerView::OnWorkerGone(int slotIndex, unsigned generation) {
    if (slotIndex < 0 || slotIndex >= 4) return;
    DownloadSlot& slot = *m_slots[slotIndex];
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(m_slotLock);
        if (!slot.ending || slot.generation != generation) return;
        worker = std::move(slot.worker);
    }
    if (worker.joinable()) worker.join();  // it has returned or is returning
    // A transfer that completed just before the stop reached it is deleted like the rest; only
    // what this task wrote goes, never a file that has the target's name for another reason.
    if (!slot.written.isEmpty()) QFile::remove(slot.written);
    std::lock_guard<std::mutex> guard(m_slotLock);
    slot.Reset();
}

}  // namespace quaylet
