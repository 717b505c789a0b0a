#include "shell/startup/CSplashWnd.h"

#include "foundation/TextTable.h"
#include "platform/ProgramDir.h"
#include "platform/Trace.h"

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimerEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace {
bool g_enabled = false;
QPointer<CSplashWnd> g_splash;

// A key comes to a window first and then to the window's focused control.
QObject* KeyTarget(QObject* target) {
    if (auto* window = qobject_cast<QWindow*>(target)) return window->focusObject();
    return target;
}

bool IsTextField(QObject* object) {
    return qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object) ||
           qobject_cast<QPlainTextEdit*>(object) || qobject_cast<QAbstractSpinBox*>(object);
}

}  // namespace

void CSplashWnd::EnableSplash(bool enable) { g_enabled = enable; }
bool CSplashWnd::IsEnabled() { return g_enabled; }
CSplashWnd* CSplashWnd::Current() { return g_splash.data(); }

void CSplashWnd::ShowSplash(QWidget* parent) {
    if (!g_enabled || g_splash) return;
    g_splash = new CSplashWnd(parent);
    g_splash->show();
    g_splash->update();
}

void CSplashWnd::HideSplash() {
    if (!g_splash) return;
    CSplashWnd* splash = g_splash.data();
    g_splash = nullptr;
    QWidget* owner = splash->parentWidget();
    splash->hide();
    splash->deleteLater();
    if (owner) owner->update();
}

bool CSplashWnd::HideOnInput(QObject* target, QEvent* event) {
    if (!g_splash) return false;
    // Typing into a text field stays typing: its keys reach the field and leave the splash up.
    // Any other key that hides the splash is spent on it. A click on the splash is spent on it
    // too; a click beside it lands on a control the operator sees (the tool bar's buttons stand
    // clear of the splash), and the first click on it must act, however long the frame took to
    // build while the splash was up.
    bool spent = true;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (IsTextField(KeyTarget(target))) return false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        spent = IsOnSplash(target);
        break;
    default:
        return false;
    }
    HideSplash();
    return spent;
}

bool CSplashWnd::IsOnSplash(QObject* target) {
    CSplashWnd* splash = g_splash.data();
    if (!splash) return false;
    if (auto* window = qobject_cast<QWindow*>(target)) return window == splash->windowHandle();
    auto* widget = qobject_cast<QWidget*>(target);
    return widget && widget->window() == splash;
}

QString CSplashWnd::ReadVersionText() {
    QSettings ini(GetProgramDir() + QStringLiteral("Verinfo.ini"), QSettings::IniFormat);
    // At most 31 bytes fit the version field; a longer text is cut at a whole character.
    QString version = ini.value(QStringLiteral("data/Version")).toString().left(260);
    while (version.toUtf8().size() > 31) version.chop(1);
    return version;
}

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_picture.load(GetProgramDir() + QStringLiteral("Skin/") + QStringLiteral("Splash.png"));
    m_version = ReadVersionText();
    VTRACE("Version =%s\n", qPrintable(m_version));
    resize(m_picture.size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    m_fadeTimer.start(kFadeStepMs, this);
}

CSplashWnd::~CSplashWnd() {
    if (g_splash == this) g_splash = nullptr;
}

void CSplashWnd::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_fadeTimer.timerId()) {
        m_fade = std::min(1.0, m_fade + double(kFadeStepMs) / kFadeMs);
        update();
        if (m_fade >= 1.0) {
            m_fadeTimer.stop();
            m_holdTimer.start(kHoldMs, this);
        }
    } else if (e->timerId() == m_holdTimer.timerId()) {
        m_holdTimer.stop();
        if (g_splash == this) HideSplash();
    }
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setOpacity(m_fade);
    p.drawImage(0, 0, m_picture);
    // The picture is dark navy where the words go: they are written in white to be read.
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Microsoft YaHei"));
    title.setPointSize(12);
    p.setFont(title);
    const QRect r = rect();
    p.drawText(QRect(QPoint(40, r.bottom() - 40), QPoint(r.right() - 80, r.bottom())), Qt::AlignLeft | Qt::AlignTop,
               GetLangText(10218));
    QFont small(QStringLiteral("Microsoft YaHei"));
    small.setPointSize(8);
    p.setFont(small);
    p.drawText(QRect(QPoint(r.right() - 78, r.bottom() - 35), QPoint(r.right() - 20, r.bottom())), Qt::AlignCenter,
               m_version);
}
