/*
 * Draws a picker cell as a flat colour or a pin picture and reports left clicks to its parent as a
 * posted message carrying the cell's identifier. Mouse enter and leave set the hover flag, which
 * the next paint reads.
 */
#include "Style/CMapPinStatic.h"

#include "platform/Messages.h"

#include <QtGui/QMouseEvent>
#include "Style/Frame3d.h"

#include <QtGui/QPainter>

CMapPinStatic::CMapPinStatic(QWidget* parent, int controlId) : QWidget(parent), m_controlId(controlId) {
    setAttribute(Qt::WA_Hover);
}

void CMapPinStatic::SetColor(COLORREF colour) {
    m_colour = colour;
    update();
}

bool CMapPinStatic::SetIconFile(const QString& path) {
    m_picture = QImage(path);
    // Set even when the picture did not load: the cell then shows its plain backdrop, not the
    // colour.
    m_iconMode = true;
    update();
    return !m_picture.isNull();
}

void CMapPinStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(172, 168, 153));
    if (m_hover) {
        // Drawn before the content; the colour fill is inset by one pixel so that this edge stays
        // visible.
        Draw3dRect(p, rect(), palette().color(QPalette::Shadow), palette().color(QPalette::Light));
    }
    if (!m_iconMode)
        p.fillRect(rect().adjusted(1, 1, -1, -1), ColorFromRef(m_colour));
    else if (!m_picture.isNull())
        p.drawImage(QPoint(0, 0), m_picture, QRect(0, 0, m_picture.width() / 3, m_picture.height()));
}

void CMapPinStatic::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void CMapPinStatic::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void CMapPinStatic::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) PostMsg(parentWidget(), WM_ICONCELL_CLICKED, WPARAM(m_controlId), 0);
    QWidget::mouseReleaseEvent(event);
}
