#include "CPicture.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImageReader>

bool CPicture::Load(const QString& path) {
    m_image = QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A picture file is read whole; one past the cap is refused before a byte is read.
    if (file.size() > kMaxFileBytes) return false;
    m_image = Decode(file.readAll());
    return !m_image.isNull();
}

QImage CPicture::Decode(const QByteArray& bytes, bool* overCaps) {
    if (overCaps) *overCaps = false;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size is checked before decoding: a few bytes must not claim gigabytes.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide ||
                           qint64(size.width()) * size.height() > kMaxPixels)) {
        if (overCaps) *overCaps = true;
        return QImage();
    }
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)));
    return reader.read();
}

bool CPicture::Render(QPainter& painter, QRect rect) const {
    if (m_image.isNull()) return false;
    if (rect.isNull()) rect = QRect(QPoint(0, 0), m_image.size());
    painter.drawImage(rect, m_image);
    return true;
}

QSize CPicture::GetImageSize() const { return m_image.isNull() ? QSize(0, 0) : m_image.size(); }
