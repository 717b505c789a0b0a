#include "shell/frame/ScreenLock.h"

#include "shell/dialogs/CLoginDlg.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/dialogs/LoginSession.h"
#include "foundation/MyMessageBox.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

namespace {

constexpr qint64 kMsPerMinute = 60 * 1000;

qint64 SteadyClockMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// What an operator does with keys, buttons and the wheel, and the close button of a title bar.
bool IsOperatorInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    case QEvent::Close:
        return event->spontaneous();  // the window system's close button, not the program's own close
    default:
        return false;
    }
}

// The unlock dialog is the modal window on top while the dialog-open flag is set.
bool AimsAtUnlockDialog(QObject* watched) {
    if (!IsLoginDialogOpen()) return false;
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() == dialog;
    return watched == dialog->windowHandle();
}

int RunLoginUnlockDialog() {
    CLoginDlg dialog;
    dialog.SetMode(CLoginDlg::kModeUnlock);
    return dialog.exec();
}

}  // namespace

ScreenLock::ScreenLock(CMainFrame* frame) : ScreenLock(frame, Options()) {}

ScreenLock::ScreenLock(CMainFrame* frame, Options options) : m_frame(frame) {
    SetOptions(std::move(options));
    qApp->installEventFilter(this);
    connect(&m_idleTimer, &QTimer::timeout, this, &ScreenLock::CheckIdle);
}

ScreenLock::~ScreenLock() { qApp->removeEventFilter(this); }

void ScreenLock::SetOptions(Options options) {
    m_options = std::move(options);
    if (!m_options.clockMs) m_options.clockMs = &SteadyClockMs;
    if (!m_options.setting)
        m_options.setting = [] {
            return AutoLockSetting{App().m_sysConfig.AutoLockSrceen != 0, App().m_sysConfig.Interval};
        };
    if (!m_options.runUnlockDialog) m_options.runUnlockDialog = &RunLoginUnlockDialog;
    m_lastInputMs = m_options.clockMs();
    m_idleTimer.start(m_options.checkPeriodMs);
}

bool IsScreenLocked() {
    const CVantrelApp* app = RunningApp();
    return app && app->m_screenLock[0] != 0;
}

void CloseOpenPopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup) popup->hide();
        if (QApplication::activePopupWidget() == popup) return;  // it would not go
    }
}

bool ScreenLock::IsLocked() const { return IsScreenLocked(); }

void ScreenLock::Lock() {
    CloseOpenPopups();
    App().m_screenLock[0] = 1;
    if (m_frame) m_frame->setEnabled(false);
}

bool ScreenLock::TryUnlock() {
    if (!IsLocked() || IsLoginDialogOpen()) return false;
    if (m_options.runUnlockDialog() != IDOK) {
        if (m_frame) m_frame->setEnabled(false);  // the lock stays
        return false;
    }
    App().m_screenLock[0] = 0;
    if (m_frame) m_frame->setEnabled(true);
    m_lastInputMs = m_options.clockMs();
    return true;
}

void ScreenLock::CheckIdle() {
    if (IsLocked()) return;
    const AutoLockSetting setting = m_options.setting();
    if (!setting.enabled || setting.minutes <= 0) return;
    if (m_options.clockMs() - m_lastInputMs >= setting.minutes * kMsPerMinute) Lock();
}

bool ScreenLock::FilterWhileLocked(QObject* watched, QEvent* event) {
    if (!IsOperatorInput(event) || AimsAtUnlockDialog(watched)) return false;
    if (event->type() == QEvent::Close && m_runEnding) return false;
    // Input reaches the window first and is then passed from widget to parent widget; acting
    // on the window's copy alone opens the dialog once per key or click.
    if (watched->isWindowType()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            TryUnlock();
        else if ((type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            // The window system draws the title bars here and rarely reports a click on one, so a
            // click anywhere on a window of the program stands for it.
            TryUnlock();
    }
    if (event->type() == QEvent::Close) event->ignore();
    return true;
}

bool ScreenLock::eventFilter(QObject* watched, QEvent* event) {
    if (IsLocked() && FilterWhileLocked(watched, event)) return true;
    // The window's copy of an input event is counted once per key or click.
    if (!watched->isWindowType()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        m_lastInputMs = m_options.clockMs();
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_frame && m_frame->Events().IsGridFullScreen())
            m_frame->ToggleFullScreen();
        break;
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        m_lastInputMs = m_options.clockMs();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
