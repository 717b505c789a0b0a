/*
 * Reads an image file into memory, decodes it and paints it through a caller's painter. Load
 * clears the old picture first, then decodes through FromBuffer and takes the sizes from the
 * result. Both drawing methods leave the picture unchanged and return 0 when there is nothing to
 * draw or to draw on.
 */
#include "foundation/Picture.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QPaintDevice>
#include <climits>
#include <cmath>

namespace {

// a * b / c rounded to the nearest integer, with a 64-bit intermediate product.
int MulDiv(int a, int b, int c) {
    return c == 0 ? -1 : static_cast<int>(std::llround(static_cast<double>(int64_t(a) * b) / c));
}

constexpr int kScreenDpi = 96;

}  // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

int TPicture::Load(const QString& path) {
    m_path = path;
    Free();
    // Set again once the file is opened, even if its bytes turn out not to be a picture.
    m_fileSize = 0;
    QFile file(path);
    bool made = false;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty()) made = FromBuffer(bytes.constData(), bytes.size()) != 0;
        m_fileSize = static_cast<uint32_t>(bytes.size());
    }
    if (m_picture.isNull()) return 0;
    m_width = m_picture.width();
    m_height = m_picture.height();
    return made ? 1 : 0;
}

int TPicture::FromBuffer(const char* bytes, int64_t length) {
    if (!bytes || length <= 0 || length > INT32_MAX) return 0;
    // Decoding into a local keeps the current picture when the bytes cannot be read.
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes), static_cast<int>(length))) return 0;
    m_picture = image;
    return 1;
}

void TPicture::Free() {
    m_picture = QImage();
    m_width = m_height = 0;
}

int TPicture::Draw(QPainter* painter, int left, int top, int right, int bottom) const {
    if (!painter || m_picture.isNull()) return 0;
    // right and bottom are exclusive: left 10 and right 110 give a width of 100.
    painter->drawImage(QRect(left, top, right - left, bottom - top), m_picture);
    return 1;
}

int TPicture::DrawScaled(QPainter* painter, int x, int y, int extraWidth, int extraHeight, int zoomX, int zoomY) const {
    if (!painter || !painter->device() || m_picture.isNull()) return 0;
    // A picture 640 wide on a 144 dpi device becomes 640 * 144 / 96 = 960; zoom 2 with 10 extra
    // then draws it 1930 wide.
    const int naturalWidth = MulDiv(m_width, painter->device()->logicalDpiX(), kScreenDpi);
    const int naturalHeight = MulDiv(m_height, painter->device()->logicalDpiY(), kScreenDpi);
    painter->drawImage(QRect(x, y, naturalWidth * zoomX + extraWidth, naturalHeight * zoomY + extraHeight), m_picture);
    return 1;
}
