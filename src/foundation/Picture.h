#pragma once
// One picture file (a captured JPEG or BMP, or any format Qt reads) held in memory and drawn
// stretched into a rectangle or at its natural size times whole-number zoom factors.
#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>

class QPainter;

class TPicture {
public:
    TPicture();
    virtual ~TPicture();

    // 1 when the file was read and is a picture; else 0 with no picture and sizes 0.
    int Load(const QString& path);
    // 1 when the bytes (a file's image in memory) are a picture.
    int FromBuffer(const char* bytes, int64_t length);
    void Free();

    // The whole picture stretched into the rectangle; 0 without a painter or a picture.
    int Draw(QPainter* painter, int left, int top, int right, int bottom) const;
    // The whole picture at x, y, natural size times the zoom factors plus the extra size; the
    // natural size follows the painter's resolution (pixels at 96 dots per inch).
    int DrawScaled(QPainter* painter, int x, int y, int extraWidth, int extraHeight, int zoomX, int zoomY) const;

    const QString& Path() const { return m_path; }
    bool IsLoaded() const { return !m_picture.isNull(); }
    const QImage& Image() const { return m_picture; }
    int Width() const { return m_width; }    // pixels at 96 dots per inch
    int Height() const { return m_height; }
    uint32_t FileSize() const { return m_fileSize; }  // bytes last read; 0 when the open failed

private:
    QString m_path;
    QImage m_picture;
    int m_width = 0;
    uint32_t m_fileSize = 0;
    int m_height = 0;
};
