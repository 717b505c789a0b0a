#include "playback/CImageDlg.h"

#include "platform/CodePage.h"
#include "platform/FileFaultText.h"
#include "platform/FreeFileName.h"
#include "platform/UiThread.h"
#include "platform/VideoSurface.h"
#include "playback/MyMessageBox.h"
#include "playback/NvrStreamSource.h"
#include "playback/PlaybackFileNames.h"
#include "playback/PlaybackLanguageTable.h"
#include "foundation/DesktopSeams.h"
#include "playback/PlaybackGlobals.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/media/ThreadReaper.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <cerrno>
#include <map>
#include <mutex>

namespace quaylet {

int g_nSelectedImageDlg = 0;

namespace {

constexpr int kTitleHeight = 15;
constexpr int kMaxPathBytes = 259;  // what the player's 260-byte path buffer holds
constexpr int kMaxClipPathBytes = 254;
constexpr int kMaxDroppedPath = 260;

std::function<QDateTime()>& Clock() {
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

// The windows by the 32-bit key the login library hands back to the frame-time callback.
std::mutex s_windowKeysLock;
std::map<std::uint32_t, CImageDlg*> s_windowKeys;
std::uint32_t s_nextWindowKey = 1;

// The device playback's speed codes for the speed steps -3..4.
int DeviceSpeedCode(int step) { return step >= 0 ? step : 9 - step; }

void Tell(const QString& message) { MyMessageBox(message, GetPlaybackText(10009), kBoxOk).DoModal(); }

// The picture is named only once it is whole on disk; one that is not is told with the cause.
void TellCaptureOutcome(const QString& path, bool written, int error = 0) {
    Tell(written ? GetPlaybackText(10088).replace(QLatin1String("%s"), QDir::toNativeSeparators(path))
                 : GetPlaybackText(10089) + ' ' + FileNotSavedText(path, error, GetPlaybackText));
}

// The system code page form of a path; empty when it is longer than the player takes.
std::string PlayerPath(const QString& path, int maxBytes) {
    std::string bytes = WideToAnsi(QDir::toNativeSeparators(path));
    if (int(bytes.size()) > maxBytes) bytes.clear();
    return bytes;
}

}  // namespace

void CImageDlg::SetClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

CImageDlg::CImageDlg(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    m_video = new VideoSurface(this);
    m_video->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_video->hide();
    m_title = new QLabel(this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setAutoFillBackground(true);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(palette);
    m_nvr = std::make_unique<NvrStreamSource>();
    // The receive thread only posts: the window resets the bar and stops on its own thread.
    m_nvr->SetStreamBrokenHandler([this] { PostMsg(this, WM_NVR_STREAM_BROKEN, WPARAM(m_nStreamGeneration.load()), 0); });
    QM_Initial();
}

CImageDlg::~CImageDlg() {
    // A window that goes away while it plays stops first, so no player calls back into it.
    if (!m_bIdle || m_lPort || m_lPlayHandle != -1) StopPlayback();
    if (m_nWindowKey) QM_NET_RemovePlayWindow(m_nWindowKey);
    std::lock_guard<std::mutex> guard(s_windowKeysLock);
    s_windowKeys.erase(m_nUserKey);
}

void CImageDlg::SetBackgroundImage(const QString& path) {
    if (QFileInfo::exists(path)) m_background.load(path);
}

QString CImageDlg::Title() const { return m_title->text(); }

// ---- the player's thread posts only ----

void CImageDlg::PlayerMessage(int port, int message, std::intptr_t, void* user) {
    if (message == QM_MSG_FILE_END) PostMsg(static_cast<CImageDlg*>(user), WM_PLAYFILE_END, WPARAM(port), 0);
}

void CImageDlg::DeviceFrame(long, const unsigned char*, int, int, int, int, QM_FRAME_INFO* info, std::uint32_t user) {
    std::lock_guard<std::mutex> guard(s_windowKeysLock);
    auto found = s_windowKeys.find(user);
    if (found != s_windowKeys.end() && info) found->second->m_nFrameSeconds = int(info->frameTime / 1000);
}

LPARAM CImageDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_NVR_STREAM_BROKEN) {
        // A dead stream shows nothing more: the bar goes back to 0 and the window becomes idle, as
        // at the end of a file. A message of an earlier file says nothing about this one.
        if (m_nSourceKind != 1 || unsigned(msg.wParam()) != m_nStreamGeneration) return 0;
        if (m_onFileEnd) m_onFileEnd(m_nIndex);
        StopPlayback();
        return 0;
    }
    // The end of a file that was closed meanwhile says nothing about the file now open.
    if (msg.message() != WM_PLAYFILE_END || int(msg.wParam()) != m_lPort || !m_lPort) return 0;
    if (m_onFileEnd) m_onFileEnd(m_nIndex);
    StopPlayback();
    return 0;
}

// ---- open and stop ----

int CImageDlg::OpenLocalRecordFile(const QString& path) {
    if (path.isEmpty()) return 0;
    if (m_lPort) CloseLocalFile();
    const std::string playerPath = PlayerPath(path, kMaxPathBytes);
    int port = 0;
    if (playerPath.empty() || QM_OpenRecFile(playerPath.c_str(), &port) != 0) return 0;
    QM_SetVertBlank(port, 0);
    QM_SetMSGCallBack(port, &CImageDlg::PlayerMessage, this);
    int seconds = 0;
    if (QM_GetFileTotalTime(port, &seconds) != 0 || seconds < 0) {
        // Closed again: a file the window cannot time is not played, and no handle is left behind.
        QM_SetMSGCallBack(port, nullptr, nullptr);
        QM_CloseRecFile(port);
        return 0;
    }
    m_lPort = port;
    m_nTotal = seconds;
    QM_CloseSound(port);
    m_bSound = false;
    m_bOpen = true;
    m_strFileName = path;
    m_title->setText(path);
    QM_Play(port, m_video);
    QM_SetSpeed(port, m_nSpeedStep);
    QM_Refresh(port);
    m_video->show();
    m_title->show();
    m_nSourceKind = 0;
    m_bDevice = false;
    m_bIdle = false;
    update();
    return 1;
}

// playback-text-ids: 10098
int CImageDlg::StartDevicePlayback(const media::DeviceLoginInfo& login, const RecordFileResult& result, int index,
                                   std::int64_t start, std::int64_t end, const QString& serverAddress) {
    StopPlayback();
    m_title->show();
    m_video->show();
    if (!m_nWindowKey) m_nWindowKey = QM_NET_AddPlayWindow(m_video);
    if (!m_nUserKey) {
        std::lock_guard<std::mutex> guard(s_windowKeysLock);
        m_nUserKey = s_nextWindowKey++;
        s_windowKeys[m_nUserKey] = this;
    }
    m_deviceLogin = login;
    m_deviceLogin.reserved200 = std::int32_t(m_nWindowKey);
    m_deviceLogin.userValue = m_nUserKey;
    const long loginHandle = LoginAndRemember(m_deviceLogin);
    if (!loginHandle) {
        ResetToIdle();
        Tell(QStringLiteral("PlayBack Failed!"));
        return 0;
    }
    // The device may take its time to open the file: that wait runs on a thread of its own, and
    // the window plays once the file is open (OnDeviceRecordOpened).
    m_nFrameSeconds = 0;
    m_nTotal = int(end - start);
    m_strSourceAddress = serverAddress;
    m_title->setText(GetPlaybackText(10098) + QString::number(index));
    m_bSound = false;
    m_bIdle = false;
    m_bDevice = true;
    m_bDevicePlaying = true;
    const unsigned opening = ++m_nDeviceOpening;
    const auto open = [loginHandle, info = m_deviceLogin, result, opening, window = QPointer<CImageDlg>(this)] {
        int port = 0;
        if (QM_NET_PlayBackOpen(loginHandle, &info, &result, &port) != 0) port = 0;
        const auto deliver = [window, opening, port] {
            if (window)
                window->OnDeviceRecordOpened(opening, port);
            else if (port)
                QM_CloseRecFile(port);
        };
        if (!PostToUiThread(deliver) && port) QM_CloseRecFile(port);
    };
    ThreadReaper::Instance().RunBeside(open);
    update();
    return 1;
}

void CImageDlg::OnDeviceRecordOpened(unsigned opening, int port) {
    // Stopped, or another recording asked for, meanwhile: this file is not wanted any more.
    if (opening != m_nDeviceOpening || !m_bDevicePlaying || m_lPlayHandle != -1) {
        if (port) QM_CloseRecFile(port);
        return;
    }
    m_lPlayHandle = port ? QM_NET_PlayBackPlayOpened(&m_deviceLogin, port) : -1;
    if (m_lPlayHandle == -1) {
        if (m_onFileEnd) m_onFileEnd(m_nIndex);
        ResetToIdle();
        Tell(QStringLiteral("PlayBack Failed!"));
        return;
    }
    QM_NET_SetDecodeCallBack(m_lPlayHandle, &CImageDlg::DeviceFrame);
    // What the operator chose while the file opened holds from its first picture.
    if (m_bPaused || m_bSingleFrame) QM_NET_PlayBackPause(m_lPlayHandle, 0);
    if (m_nSpeedStep) QM_NET_PlayBackSpeed(m_lPlayHandle, DeviceSpeedCode(m_nSpeedStep));
}

// playback-text-ids: 10098
int CImageDlg::OpenNvrRecord(bool linuxForm, const QString& fileName, const QString& address, quint16 port,
                             const QString& recorder) {
    StopPlayback();
    m_strRecorder = recorder;
    m_title->show();
    m_video->show();
    // The record server's address as the connection takes it: a dotted address, at most 18 bytes.
    const std::string host = WideToAnsi(address.left(18));
    const QByteArray body = linuxForm ? fileName.toLocal8Bit().left(510) : NvrStreamSource::PcOpenBody(fileName);
    ++m_nStreamGeneration;
    if (linuxForm) m_strSourceAddress = address;
    m_nTotal = 0;  // known once the server answered
    m_title->setText(GetPlaybackText(10098) + fileName);
    m_strFileName = fileName;
    m_nSourceKind = 1;
    m_bOpen = true;
    m_bSound = false;
    m_bIdle = false;
    // The server may take its time to open the file (or never answer): that wait runs on a thread
    // of its own, and the window plays once the file is open (OnNvrFileOpened).
    const unsigned opening = ++m_nNvrOpening;
    m_bAwaitingOpen = true;
    ThreadReaper::Instance().RunBeside([body, linuxForm, host, port, opening, window = QPointer<CImageDlg>(this)] {
        auto opened = std::make_shared<NvrOpenedFile>(NvrStreamSource::OpenOnServer(body, linuxForm, host.c_str(), port));
        const auto deliver = [window, opening, opened, linuxForm] {
            if (window)
                window->OnNvrFileOpened(opening, std::move(*opened), linuxForm);
            else
                opened->Close();
        };
        if (!PostToUiThread(deliver)) opened->Close();
    });
    update();
    return 0;
}

// playback-text-ids: 10060
void CImageDlg::OnNvrFileOpened(unsigned opening, NvrOpenedFile opened, bool linuxForm) {
    // Stopped, or another file asked for, meanwhile: this one is not wanted any more.
    if (opening != m_nNvrOpening || m_nSourceKind != 1 || !m_bOpen) {
        opened.Close();
        return;
    }
    m_bAwaitingOpen = false;
    const bool reached = opened.result != -20;
    if (m_nvr->Adopt(std::move(opened), linuxForm, m_strFileName) != 0 || m_nvr->Start(m_video) != 0) {
        m_nvr->Stop();
        if (m_onFileEnd) m_onFileEnd(m_nIndex);
        ResetToIdle();
        // A file the recorder would not serve is told, never left as a window that stays black.
        Tell((reached ? QStringLiteral("PlayBack Failed!") : GetPlaybackText(10060)) + '\n' + m_strRecorder);
        return;
    }
    m_nTotal = int(nvr::FileLengthSeconds(m_nvr->FileInformation(), !linuxForm));
    if (m_onOpened) m_onOpened(m_nIndex);
    update();
}

void CImageDlg::StopNvrStream() {
    ++m_nNvrOpening;  // a file still opening is closed when it arrives
    m_bAwaitingOpen = false;
    if (m_nSourceKind != 1 && m_nvr->PlayerPort() == 0) return;
    // A paused stream holds its receive thread at the gate: open it so the thread can end.
    m_nvr->SetPaused(false);
    m_nvr->SetFeedGate(true);
    m_nvr->Stop();
}

int CImageDlg::FileHandle() const { return m_nSourceKind == 1 ? m_nvr->PlayerPort() : m_lPort; }

bool CImageDlg::IsSingleFrame() const { return m_nSourceKind == 1 ? m_nvr->IsSingleFrame() : m_bSingleFrame; }

void CImageDlg::StopDevicePlayback() {
    ++m_nDeviceOpening;  // a file still opening is closed when it arrives
    if (m_lPlayHandle != -1) QM_NET_PlayBackStop(m_lPlayHandle);
    m_lPlayHandle = -1;
    m_bDevicePlaying = false;
    m_bDevice = false;
}

void CImageDlg::CloseLocalFile() {
    if (m_bClip) StopClip();
    QM_SetMSGCallBack(m_lPort, nullptr, nullptr);
    QM_Stop(m_lPort);
    QM_CloseRecFile(m_lPort);
    m_lPort = 0;
    m_bPaused = false;
}

void CImageDlg::StopPlayback() {
    if (m_bClip) StopClip();
    if (m_lPort) CloseLocalFile();
    StopNvrStream();
    StopDevicePlayback();
    ResetToIdle();
}

void CImageDlg::ResetToIdle() {
    m_nSourceKind = 0;
    m_bDevice = false;
    m_bDevicePlaying = false;
    m_bIdle = true;
    m_bOpen = false;
    m_bPaused = false;
    m_bSingleFrame = false;
    m_nSpeedStep = 0;
    m_bSound = false;
    m_nTotal = 0;
    m_strFileName.clear();
    m_strSourceAddress.clear();
    m_title->clear();
    m_video->clearFrame();
    m_video->hide();
    update();
}

// ---- play controls ----

bool CImageDlg::TogglePause() {
    if (m_bDevicePlaying) {
        QM_NET_PlayBackPause(m_lPlayHandle, m_bPaused ? 1 : 0);
        return m_bPaused = !m_bPaused;
    }
    if (m_nSourceKind == 1) {
        if (!m_bOpen || !m_nvr->PlayerPort()) return m_bPaused;
        // A closed gate holds the receive thread back: nothing more reaches the player.
        m_bPaused = !m_bPaused;
        m_nvr->SetPaused(m_bPaused);
        m_nvr->SetFeedGate(!m_bPaused);
        return m_bPaused;
    }
    if (!m_bOpen || !m_lPort) return m_bPaused;
    QM_Pause(m_lPort, m_bPaused ? 0 : 1);
    m_bPaused = !m_bPaused;
    return m_bPaused;
}

void CImageDlg::ResumeForSeek() {
    if (m_bDevicePlaying) {
        QM_NET_PlayBackPause(m_lPlayHandle, 1);
        m_bPaused = m_bSingleFrame = false;
        return;
    }
    if (!m_bOpen) return;
    if (m_lPort) QM_Pause(m_lPort, 0);
    if (m_nSourceKind == 1) {
        m_nvr->SetPaused(false);
        m_nvr->SetFeedGate(true);
    }
    m_bPaused = false;
}

void CImageDlg::SeekTo(int seconds) {
    if (m_bDevicePlaying) {
        if (m_lPlayHandle == -1) return;  // still opening: it starts from its beginning
        if (QM_NET_PlayBackSeek(m_lPlayHandle, seconds - m_nFrameSeconds))
            m_nFrameSeconds = seconds;
        else
            Tell(QStringLiteral("PlayBack Failed!"));
        return;
    }
    if (m_nSourceKind == 1) {
        if (m_bOpen) m_nvr->Seek(std::uint32_t(std::max(0, seconds)));
        return;
    }
    if (m_bOpen && m_lPort) QM_SetPlayTime(m_lPort, seconds);
}

void CImageDlg::SetSpeedStep(int step) {
    if (m_bDevicePlaying) {
        QM_NET_PlayBackSpeed(m_lPlayHandle, DeviceSpeedCode(step));
        m_nSpeedStep = step;
        return;
    }
    if (m_nSourceKind == 1) {
        m_nvr->SetSpeed(step);
        m_nSpeedStep = step;
        return;
    }
    if (!m_lPort) return;
    QM_SetSpeed(m_lPort, step);
    m_nSpeedStep = step;
}

void CImageDlg::StepFrame() {
    if (m_bDevicePlaying) {
        // A device recording has no single step: it holds its picture until Play.
        QM_NET_PlayBackPause(m_lPlayHandle, 0);
        m_bSingleFrame = true;
        return;
    }
    if (m_nSourceKind == 1) {
        if (!m_bOpen || !m_nvr->PlayerPort()) return;
        QM_OneByOne(m_nvr->PlayerPort());
        m_nvr->SetSingleFrame(true);
        return;
    }
    if (!m_bOpen || !m_lPort) return;
    QM_OneByOne(m_lPort);
    m_bSingleFrame = true;
}

void CImageDlg::LeaveSingleFrame() {
    if (m_bDevicePlaying) {
        if (!m_bSingleFrame) return;
        m_bSingleFrame = false;
        if (!m_bPaused) QM_NET_PlayBackPause(m_lPlayHandle, 1);
        return;
    }
    if (m_nSourceKind == 1) {
        if (!m_nvr->IsSingleFrame()) return;
        m_nvr->SetSingleFrame(false);
        if (const int port = m_nvr->PlayerPort()) {
            QM_SetSpeed(port, m_nvr->SavedSpeed());
            if (!m_bPaused) QM_Pause(port, 0);
        }
        return;
    }
    if (!m_bSingleFrame) return;
    m_bSingleFrame = false;
    if (!m_lPort) return;
    QM_SetSpeed(m_lPort, m_nSpeedStep);
    // A single step leaves the player holding its picture; only a pause the operator chose stays.
    if (!m_bPaused) QM_Pause(m_lPort, 0);
}

bool CImageDlg::ToggleSound() {
    if (m_bDevicePlaying) {
        if (m_bSound) QM_NET_ClientStopAudio(m_lPlayHandle);
        m_bSound = !m_bSound && QM_NET_ClientPlayAudio(m_lPlayHandle) != 0;
        return m_bSound;
    }
    if (!m_lPort) return m_bSound = false;
    if (m_bSound) {
        QM_CloseSound(m_lPort);
        m_bSound = false;
    } else {
        m_bSound = QM_OpenSound(m_lPort) == 0;
    }
    return m_bSound;
}

int CImageDlg::GetTotalSeconds() const { return m_bOpen || m_bDevicePlaying ? m_nTotal : 0; }

int CImageDlg::GetPositionSeconds() const {
    if (m_bDevicePlaying) return m_nFrameSeconds;
    if (m_nSourceKind == 1) {
        const std::uint32_t position = m_nvr->DecodePosition();
        return int(m_nvr->IsLinux() ? position : position / 1000);
    }
    int seconds = 0;
    if (m_lPort && QM_GetPlayTime(m_lPort, &seconds) == 0) return seconds;
    return 0;
}

// ---- pictures and clips ----

void CImageDlg::CapturePicture(const QString& captureFolder) {
    if (!IsPlaying()) return;
    const QString named = CapturePicturePath(captureFolder, Now());
    // The folder is made again when it went away meanwhile; without one, nothing is written.
    if (named.isEmpty() || !QDir().mkpath(QFileInfo(named).absolutePath())) {
        Tell(GetPlaybackText(10087));
        return;
    }
    // A second picture of the same second, from this window or another, gets a name of its own.
    const QString path = ClaimFreeFileName(named);
    if (path.isEmpty()) return TellCaptureOutcome(named, false, errno);
    const std::string playerPath = PlayerPath(path, kMaxPathBytes);
    // The player writes the picture on its own thread; the operator is told once it is on disk.
    const auto tellOutcome = [path](bool written, int error) {
        PostToUiThread([path, written, error] {
            if (!written) QFile::remove(path);  // the empty name it claimed
            TellCaptureOutcome(path, written, error);
        });
    };
    bool taken = false;
    if (m_bDevicePlaying)
        taken = !playerPath.empty() && QM_NET_PlayBackCapture(m_lPlayHandle, playerPath.c_str(), tellOutcome) != 0;
    else
        taken = FileHandle() && !playerPath.empty() && QM_Snapshot(FileHandle(), playerPath.c_str(), 0, tellOutcome) == 0;
    if (!taken) {
        QFile::remove(path);
        TellCaptureOutcome(path, false);
    }
}

void CImageDlg::StopClip() {
    QM_ClipEnd end;
    bool whole = true;
    if (m_bDevicePlaying) whole = QM_NET_ClientStopRecord(m_lPlayHandle, &end) != 0;
    if (FileHandle()) whole = QM_StopRecord(FileHandle(), &end) == 0 && whole;
    m_bClip = false;
    if (whole) return RevealInFileManager(m_strClipPath);
    // Cut short (a full disk, its folder removed): told as a failure, with what is kept.
    const QString kept = KeepCutFile(m_strClipPath, end.keptSeconds > 0);
    Tell(ClipCutShortText(kept.isEmpty() ? m_strClipPath : kept, end.keptSeconds, end.askedSeconds, end.error,
                          GetPlaybackText));
    m_strClipPath = kept;
}

int CImageDlg::ToggleClipRecording(const QString& clipFolder) {
    if (m_bClip) {
        StopClip();
        return 1;
    }
    if (!m_bDevicePlaying && (!m_bOpen || !FileHandle())) return 0;
    m_strClipPath.clear();
    const QFileInfo recording(m_strFileName);
    std::optional<QDate> lastWriteDay;
    if (recording.exists()) lastWriteDay = recording.lastModified().date();
    const ClipTarget target = ClipTargetFor(clipFolder, m_strFileName, lastWriteDay, GetPositionSeconds(), Now());
    // A second clip of the same second gets a name of its own: an earlier clip is never replaced.
    QString path;
    int claimError = 0;  // why no name could be made in the folder set
    if (!target.folder.isEmpty()) {
        errno = 0;
        path = QDir().mkpath(target.folder) ? ClaimFreeFileName(target.path) : QString();
        if (path.isEmpty()) claimError = errno;
    }
    const std::string playerPath = path.isEmpty() ? std::string() : PlayerPath(path, kMaxClipPathBytes);
    const auto start = [&] {
        if (m_bDevicePlaying) return QM_NET_ClientStartRecord(m_lPlayHandle, playerPath.c_str(), 0) != 0;
        if (m_nSourceKind == 1) return m_nvr->StartRecord(QByteArray::fromStdString(playerPath)) == 0;
        return QM_StartRecord(m_lPort, playerPath.c_str(), 0, &claimError) == 0;
    };
    if (playerPath.empty() || !start()) {
        if (!path.isEmpty()) QFile::remove(path);
        const QString cause = FileFaultSentence(target.path, claimError, GetPlaybackText);
        Tell(cause.isEmpty() ? GetPlaybackText(10090) : GetPlaybackText(10090) + ' ' + cause);
        return 0;
    }
    m_strClipPath = path;
    m_bClip = true;
    return 1;
}

// ---- painting and input ----

void CImageDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_bIdle && !m_background.isNull()) {
        painter.drawImage(rect(), m_background);
    } else {
        painter.fillRect(rect(), QColor(30, 34, 39));
    }
    if (FileHandle()) QM_Refresh(FileHandle());
}

void CImageDlg::resizeEvent(QResizeEvent*) {
    m_title->setGeometry(0, height() - kTitleHeight, width(), kTitleHeight);
    m_video->setGeometry(0, 0, width(), std::max(0, height() - kTitleHeight));
}

void CImageDlg::Select() {
    PostMsg(parentWidget(), WM_PLAYWND_SELECT, WPARAM(m_nIndex), 0);
    if (QWidget* parent = parentWidget())
        for (CImageDlg* other : parent->findChildren<CImageDlg*>(Qt::FindDirectChildrenOnly))
            if (other->m_nIndex == g_nSelectedImageDlg) other->update();
    g_nSelectedImageDlg = m_nIndex;
    update();
}

void CImageDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) Select();
}

void CImageDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) PostMsg(parentWidget(), WM_PLAYWND_TOGGLE_SPLIT, WPARAM(m_nIndex), 0);
}

void CImageDlg::keyPressEvent(QKeyEvent* event) {
    // A player window is no dialog: Enter and Escape must not close the playback window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

void CImageDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CImageDlg::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty() || path.size() > kMaxDroppedPath) return;
    event->acceptProposedAction();
    OpenLocalRecordFile(path);
    Select();
}

}  // namespace quaylet
