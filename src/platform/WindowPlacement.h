#pragma once
// Where the program's windows appear: dialogs centred over their owner window, or over the work
// area of the screen when they have none (login, registration, exit question, message box); the
// large windows (e-map, local playback) over the whole work area, their frame included.
#include <QtCore/QMargins>
#include <QtCore/QRect>

class QWidget;

// Moves the window (at its current size) so its centre meets the owner's or the work area's.
// Call it before the window shows, never from its show event: a window moved while it is being
// mapped can be framed by the window manager before the move is reported back, and Qt then keeps
// the old place as the window's own, so every screen point it maps (where a drop lands, where a
// drop-down list opens) is off by the distance moved. A dialog shown with no place chosen is
// placed by the window manager, and Qt can miss that place the same way (it then maps from 0,0).
void CentreWindow(QWidget* window);
// The same over the given owner (the work area when it is null or hidden), for a dialog made
// without a parent that belongs over a window all the same.
void CentreWindowOver(QWidget* window, const QWidget* owner);
// The program's main window while it shows, else null.
QWidget* ShownMainWindow();

// The inner rectangle of a window whose frame has the given margins, so that the window with its
// frame covers the work area exactly (never less than 1 x 1).
QRect InnerRectWithin(const QRect& workArea, const QMargins& frame);

// Sizes a top-level window to the work area of its screen (the screen less the panels), with its
// title bar and borders inside it, so its close box is on the screen. The window manager frames a
// window only once it shows: the size is taken again then, when the frame has become known.
void FillWorkArea(QWidget* window);
