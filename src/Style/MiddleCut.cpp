/*
 * Elides a text only when its measured advance exceeds the width; a negative width is taken as 0
 * for the cut.
 */
#include "Style/MiddleCut.h"

#include <QtGui/QFontMetrics>

MiddleCut CutInTheMiddle(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return {text, false};
    return {metrics.elidedText(text, Qt::ElideMiddle, std::max(width, 0)), true};
}
