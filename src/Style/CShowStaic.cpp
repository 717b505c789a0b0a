/*
 * Draws an image panel whose image rectangle is worked out afresh on every paint, so resizing the
 * widget needs no stored layout. SetImage and SetText store what to show and request a repaint;
 * paintEvent passes the image size and widget size to ShowStaticImageRect and draws into the
 * result. The buffered flag also decides whether background and text are painted.
 */
#include "CShowStaic.h"

#include "Style/CellFont.h"

#include <QtGui/QPainter>

namespace {
// Rectangles here are given by their edges, right and bottom exclusive.
QRect fromEdges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }
}  // namespace

QRect ShowStaticImageRect(QSize image, QSize panel, bool fit) {
    const int W = panel.width(), H = panel.height(), w = image.width(), h = image.height();
    // A null image has size 0 x 0, so this return also keeps the ratios below from dividing by
    // zero.
    if (!fit || w <= 0 || h <= 0 || H <= 0) return QRect(0, 0, W, H);
    const float r = float(w) / float(h);
    const float R = float(W) / float(H);
    auto fullHeight = [&] {
        const int left = int((W - H * r) * 0.5);
        return fromEdges(left, 0, int(H * r + left), H);
    };
    auto fullWidth = [&] {
        const int top = int((H - W / r) * 0.5);
        return fromEdges(0, top, W, int(W / r + top));
    };
    if (W >= w && H >= h) {
        const int left = (W - w) / 2, top = (H - h) / 2;
        return fromEdges(left, top, left + w, top + h);
    }
    if (W >= w) return fullHeight();
    // Example: a 400 x 200 image in a 200 x 200 panel has r = 2, so it becomes 100 high with top =
    // 50.
    if (H >= h) return fullWidth();
    if (R == r) return fromEdges(0, 0, W, H);
    return R < r ? fullWidth() : fullHeight();
}

CShowStaic::CShowStaic(QWidget* parent) : QWidget(parent) {}

bool CShowStaic::SetImage(const QString& path, bool fit, bool buffered, COLORREF background) {
    m_image = QImage(path.left(259));  // a file that does not load leaves nothing to draw
    m_fit = fit;
    m_buffered = buffered;
    m_background = background;
    update();
    return true;
}

void CShowStaic::SetText(const QString& text) {
    m_text = text;
    update();
}

void CShowStaic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect target = ShowStaticImageRect(m_image.size(), size(), m_fit);
    // In this mode neither the background colour nor the text is painted.
    if (!m_buffered) {
        if (m_showImage && !m_image.isNull()) p.drawImage(target, m_image);
        return;
    }
    p.fillRect(rect(), ColorFromRef(m_background));
    if (m_showImage && !m_image.isNull()) p.drawImage(target, m_image);
    if (!m_text.isEmpty()) {
        // The font must be set before boundingRect, which measures the text with the painter's
        // current font.
        p.setFont(CellFont(QStringLiteral("Microsoft YaHei"), 12, 6, 400));
        const QRect textBox = p.boundingRect(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
        p.fillRect(textBox, Qt::black);  // opaque text background, as the panel always drew it
        p.setPen(ColorFromRef(RGBRef(255, 142, 0)));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }
}
