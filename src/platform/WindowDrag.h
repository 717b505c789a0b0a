#pragma once
// Moves a borderless window by a drag on its own surface (a skinned caption or background).
// The program moves the window itself while the button is held and stops at the release it
// receives. Handing the drag to the window manager instead (a system move) leaves the release
// to the window manager, which misses it on some desktops, and the window then goes on
// following the mouse after the button is up.
#include <QtCore/QPoint>

class QWidget;

class WindowDrag {
public:
    // The left button went down at the screen point on the window's surface.
    void Start(const QWidget& window, QPoint screenPoint);
    // The mouse went to the screen point with the button held: the window follows. False while
    // no drag runs.
    bool Follow(QWidget& window, QPoint screenPoint) const;
    // The button came up.
    void End() { m_moving = false; }
    bool IsMoving() const { return m_moving; }

private:
    bool m_moving = false;
    QPoint m_grip;  // from the window's top-left corner to the point where the button went down
};
