// The main-stream view of a preview window: a second connection of the window's own to the
// channel's main stream, drawn into a second video area over the normal one, opened by a double
// click that maximises the window and closed by the next one or by stop.
#include "devices/CIDevice.h"
#include "devices/TLogServer.h"
#include "devices/VtduMgr.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/MainStreamRoad.h"
#include "liveview/PreviewActionRules.h"
#include "liveview/PreviewSurface.h"
#include "platform/CodePage.h"
#include "platform/Trace.h"
#include "sdk/media/MediaTypes.h"
#include "sdk/parvox/Parvox.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <map>
#include <mutex>

namespace {

// The windows whose main-stream connection is open, by the connection's user value. The library
// thread finds its window here, under the lock, so a window that closed its connection or went
// away is never posted to; a value is never given out twice.
std::mutex s_windowsLock;
std::map<std::uint32_t, CVideoPViewDlg*> s_windows;
std::uint32_t s_nextToken = 1;

std::uint32_t RegisterWindow(CVideoPViewDlg* window) {
    std::lock_guard<std::mutex> guard(s_windowsLock);
    const std::uint32_t token = s_nextToken++;
    s_windows[token] = window;
    return token;
}

void UnregisterWindow(std::uint32_t token) {
    std::lock_guard<std::mutex> guard(s_windowsLock);
    s_windows.erase(token);
}

// The message callback of the main-stream connection, on the library's thread: link up and
// picture written go to the window, everything else is ignored. The picture's path lives only
// during this call, so the message carries a copy.
void MainStreamMessageCallback(long, long message, std::intptr_t value, std::uint32_t userValue) {
    unsigned msg = 0;
    if (message == media::MSG_LINK_OK) msg = WM_DEV_LINK_OK;
    if (message == media::MSG_PICTURE_CAPTURED) msg = WM_DEV_SHOT_FINISHED;
    if (msg == 0) return;
    std::lock_guard<std::mutex> guard(s_windowsLock);
    auto found = s_windows.find(userValue);
    if (found == s_windows.end()) return;
    if (msg == WM_DEV_SHOT_FINISHED) {
        const char* path = reinterpret_cast<const char*>(value);
        auto copy = std::make_unique<QString>(path ? AnsiToWide(std::string(path)) : QString());
        PostMsg(found->second, msg, WPARAM(userValue), 0, std::move(copy));
        return;
    }
    PostMsg(found->second, msg, WPARAM(userValue), LPARAM(value));
}

}  // namespace

int CVideoPViewDlg::OpenMainStream() {
    m_mainShown = 0;
    if (!m_channel || m_mainHandle != 0) return m_mainHandle != 0 ? 1 : 0;
    CIDevice* device = m_channel->GetParent();
    if (!device) return 0;
    VtduInfo server;
    const bool hasServer = device->GetVtduID() != 0 && g_VtduMgr.Find(device->GetVtduID(), &server) == 0;
    const std::uint32_t token = RegisterWindow(this);
    const MainStreamRecords records =
        BuildMainStreamRecords(*device, *m_channel, hasServer ? &server : nullptr, token, &MainStreamMessageCallback);
    long handle = 0;
    long login = 0;
    switch (records.library) {
    case MainStreamLibrary::Transfer: handle = NET_ClientStart_Trans(&records.server, &records.info, 1); break;
    case MainStreamLibrary::Parvox: handle = Parvox_ClientStart(&records.info, 0); break;
    case MainStreamLibrary::QmLogin:
        // Logins are counted per device: this one is the view's own and is given back exactly
        // once, so the preview's login on the same device stays as it is.
        login = QM_NET_Login(&records.info);
        if (login != 0) handle = QM_NET_ClientStart(login, &records.info, 0);
        if (handle == 0 && login != 0) QM_NET_Logout(login);
        break;
    case MainStreamLibrary::None: break;
    }
    if (handle == 0) {
        UnregisterWindow(token);
        VTRACE("main stream of %s not opened", qUtf8Printable(m_channel->GetName()));
        return 0;
    }
    m_mainToken = token;
    m_mainHandle = handle;
    m_mainLogin = handle != 0 ? login : 0;
    m_mainQm = records.library == MainStreamLibrary::QmLogin;
    if (m_mainQm) QM_NET_ClientSetWnd(handle, m_mainArea);
    else Parvox_ClientSetWnd(handle, m_mainArea);
    VTRACE("main stream of %s opened", qUtf8Printable(m_channel->GetName()));
    return 1;
}

void CVideoPViewDlg::StopMainConnection() {
    if (m_mainHandle == 0) return;
    UnregisterWindow(m_mainToken);
    if (m_mainQm) {
        QM_NET_ClientStop(m_mainHandle);
        if (m_mainLogin != 0) QM_NET_Logout(m_mainLogin);
    } else {
        Parvox_ClientStop(m_mainHandle);
    }
    m_mainHandle = 0;
    m_mainLogin = 0;
    m_mainToken = 0;
    m_mainShown = 0;
    VTRACE("main stream closed");
}

void CVideoPViewDlg::RestoreTitleBarAfterMainStream() {
    if (m_savedTitleBar) ShowTitleBar(1);
    m_savedTitleBar = 0;
    m_mainArea->hide();
}

void CVideoPViewDlg::CloseMainStream() {
    if (m_channel) m_video->show();
    if (m_mainHandle == 0) return;
    StopMainConnection();
    RestoreTitleBarAfterMainStream();
}

void CVideoPViewDlg::ReleaseMainStream() {
    if (m_mainHandle == 0) return;
    StopMainConnection();
    RestoreTitleBarAfterMainStream();
}

int CVideoPViewDlg::CaptureMainStream(const QString& path, int* error) {
    if (error) *error = 0;
    if (m_mainHandle == 0) return 0;
    const std::string name = WideToAnsi(path);
    const int result = m_mainQm ? QM_NET_ClientCapturePicture(m_mainHandle, name.c_str(), 0)
                                : Parvox_ClientCapturePicture(m_mainHandle, name.c_str(), 0);
    if (result != 1 && error) *error = m_mainQm ? QM_NET_GetLastError() : Parvox_GetLastError();
    return result;
}

LPARAM CVideoPViewDlg::OnMessage(const MsgEvent& msg) {
    // A message of a connection that was closed since (or of an older one) finds another token.
    if (m_mainHandle == 0 || msg.wParam() != WPARAM(m_mainToken)) return 0;
    switch (msg.message()) {
    case WM_DEV_LINK_OK:
        // A reconnect reports the link again; the title bar was saved the first time.
        if (!m_channel || m_mainShown) return 0;
        m_savedTitleBar = m_titleBar;
        ShowTitleBar(0);
        m_video->hide();
        m_mainArea->show();
        m_mainArea->raise();
        m_mainShown = 1;
        return 1;
    case WM_DEV_SHOT_FINISHED:
        if (auto path = msg.payload<QString>()) OnShotFinished(*path);
        return 1;
    default: return 0;
    }
}

void CVideoPViewDlg::OnShotFinished(const QString& picturePath) {
    if (!m_channel) return;
    const QString detail = DeviceDetail(60108);  // event-text-ids: 60108
    LogServer().WriteLog(6, 60003, detail);
    LiveViewNotify(0, detail);
    if (LiveViewShowPicture()) LiveViewPopupPicture(picturePath);
}
