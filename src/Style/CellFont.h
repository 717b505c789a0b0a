#pragma once
// A font asked for as the window system's logical fonts are: a character cell height and an
// average character width in pixels, and a weight (400 normal, 700 bold). The width is met by
// stretching the face, so a narrow title font stays narrow whatever face the fallback gives.
#include <QtGui/QFont>

QFont CellFont(const QString& family, int height, int averageWidth, int weight);
