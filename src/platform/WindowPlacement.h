#pragma once
// Where the program's dialogs appear: centred over their owner window, or over the work area of
// the screen when they have none (login, registration, exit question, message box).
class QWidget;

// Moves the window (at its current size) so its centre meets the owner's or the work area's.
void CentreWindow(QWidget* window);
