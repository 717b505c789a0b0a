#pragma once
// Reads the running clock the simulated device draws into its pictures ("H:MM:SS.mmm", light
// digits of a 5 x 7 dot font, three pixels a dot, on a dark box at the top left), from a picture
// as a window shows it: stretched from the device's picture size to the window's.
#include <QtCore/QSize>
#include <QtGui/QImage>

// The clock's whole seconds (hours, minutes and seconds); -1 when a digit cannot be read.
int DrawnClockSeconds(const QImage& shown, QSize source = QSize(320, 240));
