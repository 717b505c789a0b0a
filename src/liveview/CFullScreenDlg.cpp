#include "liveview/CFullScreenDlg.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

CFullScreenDlg::CFullScreenDlg(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CFullScreenDlg::Show(QWidget* owner) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    setGeometry(screen->geometry());
    // Declared as the owner's transient before it maps: a window manager that keeps a new window
    // it did not focus under the active one (focus-stealing prevention) still stacks a transient
    // over its owner, and keeps it there when the owner is raised.
    winId();
    if (owner && owner->windowHandle() && windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
    show();
    raise();
    activateWindow();
    return isVisible();
}

void CFullScreenDlg::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor(0x00, 0x86, 0xDF)); }

void CFullScreenDlg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        if (m_onEscape) m_onEscape();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: return;
    default: QWidget::keyPressEvent(e);
    }
}

// The grid lives inside while full screen is on: only the grid's own switch ends it.
void CFullScreenDlg::closeEvent(QCloseEvent* e) { e->ignore(); }
