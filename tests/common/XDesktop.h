#pragma once
// The X server the tests run on, as the operator's hand meets it: the real pointer moved and
// pressed through the server's test extension (xdotool), so that a press goes through the server's
// pointer grab and the window manager sees it as it sees an operator's mouse, and the window
// manager's own minimise and activate. QTest's mouse functions make events inside Qt only: a
// window move that the window manager runs, or its grab of the pointer, never meets them.
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

class QWidget;

namespace XDesktop {

// Why the real pointer cannot be driven here (not on an X server, no xdotool); empty when it can.
QString WhyUnavailable();

// Each fails the test (and returns false) when the server did not do it.
// Puts the pointer on the screen point and returns once the server has it there.
bool MoveTo(QPoint global);
// Moves the pointer from where it is to the screen point in steps, as a hand does.
bool GlideTo(QPoint global, int steps = 8);
// The left button, where the pointer is.
bool Press();
bool Release();
// A click of the left button on the screen point, as the window manager sees a hand's.
bool ClickAt(QPoint global);
// Presses the left button on one screen point, glides to the other with it held and lets go;
// returns once the program has taken the press before the mouse went on, and the release and
// the messages it posted after.
bool Drag(QPoint from, QPoint to);

// Where the X server shows the window's own area (its frame left out), in screen coordinates:
// what the operator sees, whatever place Qt holds for the window. Empty (and a failure) when the
// server cannot tell.
QRect ShownGeometry(const QWidget* window);

// What the window manager does for the minimise button of the window's title bar, and for a
// choice of the window in its window list.
bool Minimise(const QWidget* window);
bool Activate(const QWidget* window);
// And for the close box of the window's title bar (the window asked to close, as by its owner).
bool Close(const QWidget* window);
// Whether the window manager stacks window `upper` above window `lower` (both top-level and shown).
bool IsAbove(const QWidget* upper, const QWidget* lower);

}  // namespace XDesktop
