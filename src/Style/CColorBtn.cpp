/*
 * Paints the whole button itself: a white ground, two nested 3-D frames, the swatch or picture,
 * and the marker last so that it lies on top. SetColor and SetImage each switch the mode, so the
 * later call decides what is shown.
 */
#include "Style/CColorBtn.h"

#include "Style/Frame3d.h"

QRect ColorBtnSwatchRect(QSize b) { return QRect(0, 0, b.width(), b.height()).adjusted(7, 7, -7, -7); }

// The corners are inclusive: a 40 x 20 button gets a box from (31, 13) to (35, 15), 5 x 3 pixels.
QRect ColorBtnMarkerRect(QSize b) { return QRect(QPoint(b.width() - 9, b.height() - 7), QPoint(b.width() - 5, b.height() - 5)); }

CColorBtn::CColorBtn(QWidget* parent) : QPushButton(parent) {}

void CColorBtn::SetColor(COLORREF colour) {
    m_colour = colour;
    m_pictureMode = false;
    update();
}

void CColorBtn::SetImage(const QString& path) {
    m_picture = QImage(path);
    m_pictureMode = true;
    update();
}

void CColorBtn::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QColor light(185, 185, 185);
    const QColor dark = palette().color(QPalette::Shadow);
    Draw3dRect(p, rect(), light, dark);
    Draw3dRect(p, rect().adjusted(2, 2, -2, -2), dark, light);
    const QRect swatch = ColorBtnSwatchRect(size());
    if (!m_pictureMode) {
        p.fillRect(swatch, ColorFromRef(m_colour));
    } else if (!m_picture.isNull()) {
        // The left third of the picture is scaled to fill the swatch; a picture 48 pixels wide
        // supplies its first 16.
        const QRect firstThird(0, 0, m_picture.width() / 3, m_picture.height());
        p.drawImage(swatch, m_picture, firstThird);
    }
    // The drop-down marker: a small triangle pointing down on a light box.
    p.fillRect(ColorBtnMarkerRect(size()), QColor(240, 240, 240));
    p.setPen(Qt::black);
    // Three rows of 5, 3 and 1 pixels form the triangle.
    p.drawLine(w - 8, h - 6, w - 4, h - 6);
    p.drawLine(w - 7, h - 5, w - 5, h - 5);
    p.drawPoint(w - 6, h - 4);
}
