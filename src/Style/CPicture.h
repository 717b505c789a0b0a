#pragma once
// A picture file held in memory and drawn upright, at its own size or into a rectangle.
#include <QtGui/QImage>
#include <QtGui/QPainter>

class CPicture {
public:
    // False when the file cannot be opened or its data does not decode (no picture is then held).
    bool Load(const QString& path);
    // Draws into rect; an all-zero rect draws at (0, 0) in the picture's own size.
    bool Render(QPainter& painter, QRect rect) const;
    // (0, 0) without a picture.
    QSize GetImageSize() const;
    bool IsLoaded() const { return !m_image.isNull(); }

private:
    QImage m_image;
};
