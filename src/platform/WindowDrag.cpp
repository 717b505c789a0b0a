/*
 * Moves the top-level window so the gripped point stays under the mouse: gripped at (110, 60) with
 * the window at (100, 50), m_grip is (10, 10).
 */
#include "platform/WindowDrag.h"

#include <QtWidgets/QWidget>

void WindowDrag::Start(const QWidget& window, QPoint screenPoint) {
    const QWidget* top = window.window();
    m_grip = screenPoint - top->pos();
    m_moving = true;
}

bool WindowDrag::Follow(QWidget& window, QPoint screenPoint) const {
    if (!m_moving) return false;
    QWidget* top = window.window();
    const QPoint place = screenPoint - m_grip;
    if (top->pos() != place) top->move(place);
    return true;
}
