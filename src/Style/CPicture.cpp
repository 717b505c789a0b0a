#include "CPicture.h"

#include <QtCore/QFile>

bool CPicture::Load(const QString& path) {
    m_image = QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    m_image.loadFromData(file.readAll());
    return !m_image.isNull();
}

bool CPicture::Render(QPainter& painter, QRect rect) const {
    if (m_image.isNull()) return false;
    if (rect.isNull()) rect = QRect(QPoint(0, 0), m_image.size());
    painter.drawImage(rect, m_image);
    return true;
}

QSize CPicture::GetImageSize() const { return m_image.isNull() ? QSize(0, 0) : m_image.size(); }
