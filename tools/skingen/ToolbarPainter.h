#pragma once
// Draws the images of the main screen's tool bars: dark bar backgrounds and the button strips
// whose glyph text starts with "tool:". Kept apart from the dialog look so the bars can differ.
#include "SkinTable.h"

#include <QtGui/QPainter>

// True when the image is one of the tool bar images and has been drawn.
bool PaintToolbarImage(QPainter& p, const SkinImage& image);
