#pragma once
// The main frame's helper for full screen: the rectangle to give the frame so that one of its
// child windows covers the whole screen (the frame's own borders and bars pushed off screen).
#include <QtCore/QRect>

class QWidget;

// R = the frame grown by the child's distance from each frame edge, plus 2 pixels on every side,
// placed over the screen; the screen itself when R would not cover it.
QRect FullScreenRectFor(const QRect& frame, const QRect& child, const QRect& screen);

class FullScreenHelper {
public:
    // The screen rectangle from the primary screen's size.
    FullScreenHelper();
    explicit FullScreenHelper(const QRect& screen) : m_screen(screen) {}

    bool IsFullScreen() const { return !m_restore.isEmpty(); }
    // frame and child: window rectangles in screen coordinates are read from them; either null
    // gives the screen rectangle.
    QRect GetFullScreenRect(const QWidget* frame, const QWidget* child) const;

private:
    QRect m_restore;
    QRect m_screen;
};
