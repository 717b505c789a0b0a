#include "Style/CellFont.h"

#include <QtGui/QFontMetrics>

QFont CellFont(const QString& family, int height, int averageWidth, int weight) {
    QFont font(family);
    font.setPixelSize(height);
    font.setWeight(QFont::Weight(weight));
    const int natural = QFontMetrics(font).averageCharWidth();
    // Qt's stretch is a percentage of the face's own width (1 to 4000).
    if (averageWidth > 0 && natural > 0) font.setStretch(qBound(1, (averageWidth * 100 + natural / 2) / natural, 4000));
    return font;
}
