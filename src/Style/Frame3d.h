#pragma once
// A one-pixel 3-D frame along the inside of a rectangle: top and left edges in one colour, bottom
// and right edges in the other (raised: light then dark; sunken: dark then light).
#include <QtGui/QColor>
#include <QtGui/QPainter>

inline void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}
