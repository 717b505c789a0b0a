/*
 * Collects drawing in an image and transfers it to the target painter on destruction, so the
 * target must outlive this object.
 */
#include "CMemDC.h"

#include <QtGui/QPixmap>

CMemDC::CMemDC(QPainter& target, QRect area, bool copyBackground)
    : m_target(target), m_area(area.isEmpty() ? target.window() : area) {
    // At least 1 x 1, because a painter cannot begin on an empty image.
    m_buffer = QImage(m_area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPaintDevice* device = target.device();
    bool copied = false;
    if (copyBackground && device) {
        if (device->devType() == QInternal::Image) {
            m_buffer = static_cast<QImage*>(device)->copy(m_area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            copied = true;
        } else if (device->devType() == QInternal::Pixmap) {
            m_buffer = static_cast<QPixmap*>(device)->copy(m_area).toImage().convertToFormat(
                QImage::Format_ARGB32_Premultiplied);
            copied = true;
        }
    }
    if (!copied) m_buffer.fill(target.background().color());
    m_painter.begin(&m_buffer);
    // Lets callers keep the target's coordinates: the area's top-left corner lands on buffer pixel
    // (0, 0).
    m_painter.translate(-m_area.topLeft());
    m_painter.setFont(target.font());
    m_painter.setPen(target.pen());
}

CMemDC::~CMemDC() {
    m_painter.end();
    m_target.drawImage(m_area.topLeft(), m_buffer);
}
