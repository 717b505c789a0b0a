#pragma once
// A picture file held in memory and drawn upright, at its own size or into a rectangle.
#include <QtGui/QImage>
#include <QtGui/QPainter>

class CPicture {
public:
    // The largest picture held: a file of at most 64 MiB, at most 16384 pixels a side and 64
    // million pixels in all (256 MiB decoded), room for a large e-map and nothing beyond.
    static constexpr qint64 kMaxFileBytes = qint64(64) * 1024 * 1024;
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

    // False when the file cannot be opened, is larger than the caps above or its data does not
    // decode (no picture is then held).
    bool Load(const QString& path);
    // Decodes a picture held in memory within the caps on sides and pixels: null when the data
    // is no picture or its header claims more (then *overCaps is set, when given).
    static QImage Decode(const QByteArray& bytes, bool* overCaps = nullptr);
    // Draws into rect; an all-zero rect draws at (0, 0) in the picture's own size.
    bool Render(QPainter& painter, QRect rect) const;
    // (0, 0) without a picture.
    QSize GetImageSize() const;
    bool IsLoaded() const { return !m_image.isNull(); }

private:
    QImage m_image;
};
