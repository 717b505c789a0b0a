#include "shell/frame/CMainFrame.h"

#include "Style/CMyMenu.h"
#include "devices/CIDevice.h"
#include "liveview/CVideoMngDlg.h"
#include "devices/PtzRequestQueue.h"
#include "devices/TActionServer.h"
#include "devices/TDiskServer.h"
#include "devices/TLogServer.h"
#include "devices/VtduMgr.h"
#include "foundation/DbErrorReport.h"
#include "foundation/EventTextTable.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmSoundThread.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/devicelink/ReachabilityCheck.h"
#include "shell/frame/JoystickPoll.h"
#include "shell/ircut/IrCutPart.h"
#include "shell/ircut/IrCutTask.h"
#include "shell/startup/CSplashWnd.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/startup/DeviceSdk.h"
#include "shell/http/HttpServer.h"
#include "sdk/ferrimo/CKVFileServer.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/frame/MainFrameEventList.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/dialogs/TExitSoftDlg.h"
#include "shell/http/WebServerConfig.h"
#include "platform/Trace.h"
#include "platform/ProgramDir.h"
#include "foundation/TGlobal.h"
#include "shell/frame/ScreenLock.h"
#include "shell/frame/ShortcutKeys.h"

#include <QtCore/QDate>
#include <QtCore/QTimerEvent>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QSystemTrayIcon>

namespace {

constexpr unsigned kUserRightLiveView = 0x400;
constexpr int kDayChangeTimer = 108;

int RunExitDialog(QWidget*) {
    TExitSoftDlg dialog(nullptr);
    dialog.SetTitle(GetLangText(10446));
    return dialog.exec();
}

CMainFrame::ExitDialogFn& ExitDialog() {
    static CMainFrame::ExitDialogFn fn = RunExitDialog;
    return fn;
}

QString EventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}

// The program icon: drawn, so it exists without any file.
QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 6, 22, 20), 4, 4);
    p.drawPolygon(QPolygonF({QPointF(24, 12), QPointF(30, 8), QPointF(30, 24), QPointF(24, 20)}));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(13, 16), 5, 5);
    return QIcon(pixmap);
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent),
      m_parts(std::make_unique<MainFrameEventList>()),
      m_events(m_parts.get()),
      m_today([] { return QDate::currentDate(); }),
      m_fileServer(std::make_unique<CKVFileServer>()) {
    // The frame has a caption, a system menu and a minimise box; it is never sized by dragging.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(1024, 600);
    m_keyBoard.LoadShortKeys((GetProgramDir() + QStringLiteral("key")).toStdString());
    SetGlobalKeyBoard(&m_keyBoard);
}

CMainFrame::~CMainFrame() {
    OnDestroy();
    if (g_pKeyBoard == &m_keyBoard) SetGlobalKeyBoard(nullptr);
}

void CMainFrame::SetEvents(MainFrameEvents* events) { m_events = events ? events : m_parts.get(); }

void CMainFrame::SetExitDialog(ExitDialogFn fn) { ExitDialog() = fn ? std::move(fn) : RunExitDialog; }

QString CMainFrame::DateText(const QDate& date) {
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

int CMainFrame::OnCreate() {
    if (m_created) return 0;
    m_created = true;
    CSplashWnd::ShowSplash(this);

    m_wndView = new TChildView(this);
    setCentralWidget(m_wndView);
    setWindowIcon(ProgramIcon());

    // The notification window waits below the screen's bottom edge at its full size.
    m_pDlgInfo = new CDlgInfo(this);

    // The instance mark that a second start looks for.
    setProperty("VantrelInstance", 1);
    qApp->installEventFilter(this);

    CreateTrayIcon();
    CreateEventParts();
    m_events->ShowToolbars(App().ShowCaption != 0);
    activateWindow();

    CIDevice::SetRecordStreamType(App().m_sysConfig.RecordStreamType);
    m_strToday = DateText(m_today());
    StartTimers();

    if (CurrentUser().userRight & kUserRightLiveView) PostMsg(m_wndView, WM_RESTORE_LAYOUT);
    PostMsg(m_wndView, WM_RELOAD_MAP_TREE);

    LogServer().WriteLog(1, 10001, EventText(10001));
    StartServices();
    return 0;
}

void CMainFrame::CreateTrayIcon() {
    m_tray = new QSystemTrayIcon(ProgramIcon(), this);
    m_tray->setToolTip(App().m_title.left(126));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        constexpr LPARAM kLeftDoubleClick = 0x203, kRightButtonDown = 0x204;
        if (reason == QSystemTrayIcon::DoubleClick) SendMsg(this, WM_TRAY_NOTIFY, 0, kLeftDoubleClick);
        if (reason == QSystemTrayIcon::Context) SendMsg(this, WM_TRAY_NOTIFY, 0, kRightButtonDown);
    });
    m_tray->show();
}

void CMainFrame::ShowTrayMenu() {
    CMyMenu menu(100, 25);
    MenuItemData show, quit;
    show.text = GetLangText(11183);
    quit.text = GetLangText(11184);
    menu.AppendMenu(MF_OWNERDRAW, ID_TRAY_SHOW, &show);
    menu.AppendMenu(MF_OWNERDRAW, ID_APP_EXIT, &quit);
    const int command = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, QCursor::pos(), this);
    if (command == ID_TRAY_SHOW) OnTrayShow();
    if (command == ID_APP_EXIT) OnAppExit();
}

void CMainFrame::StartServices() {
    if (m_servicesStarted) return;
    m_servicesStarted = true;
    m_serviceSteps.clear();
    // Writers first, so every later part finds the log and the alarm worker running.
    LogServer().PreallocRecords(1024);
    LogServer().StartLogSrvr();
    ServiceStep("log writer");
    ActionServer().SetTargetWindow(this);
    ActionServer().StartActionSrvr();
    ServiceStep("alarm worker");
    if (auto* outputs = m_parts->Find<AlarmOutputsPart>()) outputs->Sound().Start();
    ServiceStep("alarm sound");
    DiskServer().SetTargetWindow(this);
    DiskServer().StartDiskSrvr();
    ServiceStep("disk server");
    CIDevice::InitStatics(this);
    ServiceStep("device statics");
    LoadFileServiceConfig();
    LoadStreamServers();
    ServiceStep("transfer servers");
    if (m_fileServerEnable) StartFileService();
    ServiceStep("file server");
    if (auto* ping = m_parts->Find<ReachabilityCheck>()) ping->Start();
    ServiceStep("ping");
    m_webServerConfig.Load();
    if (m_webServerConfig.EnableServer) StartWebServer(m_webServerConfig);
    ServiceStep("web server");
}

void CMainFrame::ServiceStep(const char* name) { m_serviceSteps.emplace_back(name); }

int CMainFrame::StartWebServer(const WebServerConfig& settings) {
    if (!m_webServer) m_webServer = std::make_unique<HttpServer>(HttpServerServices::ForProgram(&GetUiLanguage));
    if (m_webServer->Start(settings)) return 1;
    VTRACE("web server did not start on port %d", settings.ListenPort);
    return 0;
}

void CMainFrame::StopWebServer() {
    if (m_webServer) m_webServer->Stop();
}

void CMainFrame::ShutdownServices() {
    if (!m_servicesStarted) return;
    m_servicesStarted = false;
    // The alarm worker goes first, so no new alarm reaches a part that is stopping.
    ActionServer().StopActionSrvr();
    ActionServer().SetTargetWindow(nullptr);
    ServiceStep("stop alarm worker");
    // Before the parts they report to: a request stuck on a silent device ends here at once.
    PtzRequestQueue::Instance().Shutdown();
    ServiceStep("stop ptz requests");
    if (auto* outputs = m_parts->Find<AlarmOutputsPart>()) outputs->Sound().Stop();
    ServiceStep("stop alarm sound");
    DiskServer().StopDiskSrvr();
    DiskServer().SetTargetWindow(nullptr);
    ServiceStep("stop disk server");
    LogServer().StopLogSrvr();
    ServiceStep("stop log writer");
    CIDevice::FreeStatics();
    ServiceStep("stop device statics");
    if (m_fileServerEnable) StopFileService();
    ServiceStep("stop file server");
    if (auto* ping = m_parts->Find<ReachabilityCheck>()) ping->Stop();
    ServiceStep("stop ping");
    StopWebServer();
    ServiceStep("stop web server");
    if (auto* ircut = m_parts->Find<IrCutPart>()) ircut->Task().Shutdown();
    ServiceStep("stop ir-cut");
    if (auto* joystick = m_parts->Find<JoystickPoll>()) joystick->StopJoystick();
    ServiceStep("stop joystick");
}

void CMainFrame::StartTimers() {
    for (const FrameTimer& t : kFrameTimers) {
        if (m_idToQtTimer.count(t.id)) continue;
        const int qtId = startTimer(t.periodMs);
        m_qtTimerToId[qtId] = t.id;
        m_idToQtTimer[t.id] = qtId;
    }
}

std::vector<int> CMainFrame::RunningTimers() const {
    std::vector<int> ids;
    for (const FrameTimer& t : kFrameTimers)
        if (m_idToQtTimer.count(t.id)) ids.push_back(t.id);
    return ids;
}

int CMainFrame::TimerPeriod(int timerId) const {
    for (const FrameTimer& t : kFrameTimers)
        if (t.id == timerId && m_idToQtTimer.count(t.id)) return t.periodMs;
    return 0;
}

void CMainFrame::timerEvent(QTimerEvent* e) {
    const auto found = m_qtTimerToId.find(e->timerId());
    if (found == m_qtTimerToId.end()) return QMainWindow::timerEvent(e);
    OnTimer(found->second);
}

void CMainFrame::OnTimer(int timerId) {
    if (timerId == kDayChangeTimer)
        OnDayChangeTick();
    else
        m_events->OnTimerWork(timerId);
}

void CMainFrame::OnDayChangeTick() {
    const QString today = DateText(m_today());
    if (today == m_strToday) return;
    m_events->ReStartRecord();  // new files go to the new day's folder
    m_strToday = today;
}

void CMainFrame::OnTrayShow() {
    showMaximized();
    raise();
    activateWindow();
}

void CMainFrame::OnAppExit() { close(); }

void CMainFrame::ToggleFullScreen() {
    // Collapsed as its own close does: a bare hide would let the running slide show it again
    // over the full-screen video.
    if (m_pDlgInfo) m_pDlgInfo->Collapse();
    const bool full = m_events->IsGridFullScreen();
    m_events->SetGridFullScreen(!full);
    if (!full) update();
}

bool CMainFrame::OnClose() {
    const bool liveView = App().m_previewMode == 1;
    // The exit question, unless the close was decided already: a language change, a part that
    // closes the program itself, a signal.
    if (!g_bDeleteDatabaseAtExit && !g_bCloseWithoutConfirm && !m_closeWithoutAsking && ExitDialog()(this) != 1)
        return false;
    // From here the run is ending: a database error is traced, never waited on in a message box.
    SetDatabaseErrorsTracedOnly(true);
    // A language change saves the layout too: the database rebuilt in the new language carries it.
    if (g_bDeleteDatabaseAtExit || !g_bCloseWithoutConfirm) {
        if (liveView)
            m_events->StopPreviews(true);
        else
            m_events->StopTour();
    }
    GetDeviceSdk().QmLogoutAll();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (m_destroyed) return e->accept();
    if (m_events->IsGridFullScreen()) ToggleFullScreen();
    if (!OnClose()) return e->ignore();
    e->accept();
    OnDestroy();
    // The frame is the program: its close ends every loop at once. quit() would first ask every
    // other window to close, and one that refused (a screen lock) would keep the run going.
    QCoreApplication::exit(0);
}

void CMainFrame::CloseWithoutAsking() {
    m_closeWithoutAsking = true;
    // A locked screen turns away every close the window system delivers, and close() is
    // delivered as one; the end of the run is not the lock's to refuse.
    if (auto* lock = m_parts->Find<ScreenLock>()) lock->LetTheRunEnd();
    close();
}

void CMainFrame::OnDestroy() {
    if (m_destroyed || !m_created) {
        m_destroyed = true;
        return;
    }
    m_destroyed = true;
    for (const auto& [qtId, id] : m_qtTimerToId) killTimer(qtId);
    m_qtTimerToId.clear();
    m_idToQtTimer.clear();
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
        m_tray = nullptr;
    }
    delete m_pDlgInfo;
    m_pDlgInfo = nullptr;
    qApp->removeEventFilter(this);
    setProperty("VantrelInstance", QVariant());
    // Before the run's end row and the log writer's stop, on every road that ends the run.
    m_events->EndAllRecordings();
    LogServer().WriteLog(1, 10002, GetLangText(10643));
    ShutdownServices();
    // The threads of the parts stopped in the order above; the parts go after them.
    m_parts->Clear();
    VTRACE("services stopped");
}

void CMainFrame::changeEvent(QEvent* e) {
    // Minimised, the program lives only in the notification area: where the desktop has none, the
    // tray icon shows nowhere, and a hidden frame could never be brought back, so it stays minimised.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_tray && QSystemTrayIcon::isSystemTrayAvailable())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    QMainWindow::changeEvent(e);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    // F1 never starts a help viewer from anywhere inside the frame.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) return true;
    }
    // A key or button press hides the splash and goes no further.
    if (CSplashWnd::HideOnInput(watched, e)) return true;
    if (e->type() == QEvent::KeyPress && RunShortKey(watched, *static_cast<QKeyEvent*>(e))) return true;
    return QMainWindow::eventFilter(watched, e);
}

bool CMainFrame::RunShortKey(QObject* watched, const QKeyEvent& key) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_keyBoard.IsEnabled()) return false;
    // In full screen the grid sits in a window of its own, where the keys act as in the frame.
    const bool inFullScreenGrid = m_wndView && m_events->IsGridFullScreen() && widget->window() == m_wndView->Grid().window();
    if (widget->window() != this && !inFullScreenGrid) return false;
    // A locked screen opens only by its unlock dialog (the screen lock stops such keys before
    // they reach the frame; this holds the rule wherever a key comes from).
    if (IsScreenLocked()) return false;
    // Typing into a text field stays typing: without Ctrl or Alt a character is not a shortcut there.
    const bool typing = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !key.text().isEmpty() &&
                        key.text().at(0).isPrint();
    if (typing && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                   qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)))
        return false;
    const int command = MatchShortKey(m_keyBoard, key.key(), key.modifiers());
    if (command == ShortKey::kNone) return false;
    if (command == ShortKey::kFullScreen) {
        ToggleFullScreen();
        return true;
    }
    // What the command opens shows in or over the frame, which the full-screen grid covers; the
    // lock and the alarm's silence open nothing there and leave the video as it is.
    if (inFullScreenGrid && command != TopTool::kLock && command != TopTool::kCmdStopAlarm) ToggleFullScreen();
    OnCommand(command);
    return true;
}

bool CMainFrame::event(QEvent* e) { return DispatchMsgEvent(this, e) || QMainWindow::event(e); }
