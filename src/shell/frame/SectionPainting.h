#pragma once
// How a command section of the right accordion paints: its background picture 1:1 from the
// corner, the hover bar under the hovered row, the white header text and the row labels.
#include "shell/frame/MenuToolBands.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <vector>

class QPainter;
class QWidget;

// A skin picture loaded at its first use and kept for the whole process; a missing file is tried
// again next time.
const QImage& CachedSkinPicture(const char* name, QImage& picture);

// The font a row label is drawn in before it is fitted to its band: the section's 8-point font.
QFont SectionLabelFont();

// Paints the section; a caption too long for its band even in the smallest font is cut, and the
// section shows it whole as the band's tool tip.
void PaintCommandSection(QPainter& painter, QWidget& section, const QImage& background, int hoverRow, int headerText,
                         const std::vector<MenuTool::Label>& labels);
