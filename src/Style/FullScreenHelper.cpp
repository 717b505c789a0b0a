/*
 * Works out how far a frame must extend past the screen for one child window to fill it, taking
 * the widget rectangles in global coordinates.
 */
#include "Style/FullScreenHelper.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

// A frame of 800 x 600 at (0, 0) with a 780 x 540 child at (10, 50), on a 1920 x 1080 screen,
// gives left -12, top -52, right 1932 and bottom 1092.
QRect FullScreenRectFor(const QRect& frame, const QRect& child, const QRect& screen) {
    // Edges as exclusive right and bottom, as the window rectangles are measured.
    const int left = frame.left() - child.left() + screen.left() - 2;
    const int top = frame.top() - child.top() + screen.top() - 2;
    const int right = (frame.right() + 1) - (child.right() + 1) + (screen.right() + 1) + 2;
    const int bottom = (frame.bottom() + 1) - (child.bottom() + 1) + (screen.bottom() + 1) + 2;
    const QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // This fails only when the child is over 4 pixels wider or taller than the frame.
    if (r.width() >= screen.width() && r.height() >= screen.height()) return r;
    return screen;
}

FullScreenHelper::FullScreenHelper() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize size = primary ? primary->size() : QSize();
    m_screen = QRect(QPoint(0, 0), size);
}

QRect FullScreenHelper::GetFullScreenRect(const QWidget* frame, const QWidget* child) const {
    if (!frame || !child) return m_screen;
    const QRect childRect(child->mapToGlobal(QPoint(0, 0)), child->size());
    return FullScreenRectFor(frame->frameGeometry(), childRect, m_screen);
}
