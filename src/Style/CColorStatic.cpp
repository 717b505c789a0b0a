/*
 * Paints a text label in its own text and background colours, and fills rectangles with a stepped
 * colour gradient. The colour setters store their value and ask for a repaint; painting then lays
 * down the background, the frame and the text, in that order. The gradient is first worked out as
 * a list of bands, which the drawing function fills one after another, so the geometry can be had
 * without a painter.
 */
#include "CColorStatic.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

CColorStatic::CColorStatic(QWidget* parent)
    : QLabel(parent),
      m_bkColour(QApplication::palette().color(QPalette::Button)),
      m_textColour(QApplication::palette().color(QPalette::ButtonText)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

CColorStatic* CColorStatic::Create(QWidget* parent, const QString& text, COLORREF textColour) {
    auto* label = new CColorStatic(parent);
    label->setText(text);
    label->SetTextColor(textColour);
    label->SetBkColor(1);
    return label;
}

void CColorStatic::SetTextColor(COLORREF colour) {
    m_textColour = colour == 0xFFFFFFFFu ? QApplication::palette().color(QPalette::ButtonText) : ColorFromRef(colour);
    update();
}

void CColorStatic::SetBkColor(COLORREF colour) {
    // Leaves before the transparent flag is cleared, which is how a label made by Create stays
    // see-through.
    if (colour == 1) return;
    m_transparent = false;
    m_bkColour = colour == 0xFFFFFFFFu ? QApplication::palette().color(QPalette::Button) : ColorFromRef(colour);
    update();
}

void CColorStatic::SetTransparent(bool transparent) { m_transparent = transparent; }

void CColorStatic::SetGroupFrame(int top) {
    // A frame shape other than NoFrame is also what makes paintEvent draw the box.
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Drawn at the box's inner edge, a caption ran into the left line.
    setContentsMargins(5, top, 5, 0);
}

void CColorStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_transparent) p.fillRect(rect(), m_bkColour);
    // A framed static (the pages' groups) keeps its frame: painting the text alone hid it.
    if (frameShape() != QFrame::NoFrame) drawFrame(&p);
    p.setPen(m_textColour);
    p.setFont(font());
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    // The contents rectangle leaves out the frame and the margins, so the margins set by
    // SetGroupFrame are what shift the caption.
    p.drawText(contentsRect(), flags, text());
}

namespace {
int component(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

// Blends each 8-bit channel separately by covered/extent, cutting the step to a whole number. A
// channel going from 200 to 100 with 1 of 3 covered gives 200 - 100 / 3 = 167.
COLORREF bandColour(COLORREF start, COLORREF end, int covered, int extent) {
    COLORREF out = 0;
    for (int shift : {0, 8, 16}) {
        const int s = component(start, shift), e = component(end, shift);
        const int c = s > e ? s - ((s - e) * covered) / extent : s + ((e - s) * covered) / extent;
        out |= COLORREF(c & 0xFF) << shift;
    }
    return out;
}
}  // namespace

std::vector<GradientBand> GradientBands(const QRect& rect, COLORREF endColour, COLORREF startColour, bool horizontal,
                                        bool reverse) {
    // rect is taken as left, top, right, bottom with right/bottom exclusive, as the system's rectangles are.
    const int extent = horizontal ? rect.width() : rect.height();
    // An extent of 300 gives bands of 2 pixels, 150 of them; below 256 each band is 1 pixel.
    const int size = qMax(1, extent / 128);
    std::vector<GradientBand> bands;
    if (extent <= 0) return bands;
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    for (int k = 1;; ++k) {
        const int before = extent - (k - 1) * size;  // distance still to cover before this band
        if (horizontal ? before < size : before <= 0) break;
        const int remaining = extent - k * size;
        const COLORREF colour = bandColour(startColour, endColour, k * size, extent);
        QRect band;
        if (horizontal) {
            // Without reverse this comes to rect.left() + (k - 1) * size, so the start colour's
            // end is at the left; with reverse the first band touches the right edge and later
            // ones move left.
            const int left = reverse ? rect.left() + remaining : right - size - remaining;
            band = QRect(left, rect.top(), size, rect.height());
        } else {
            const int top = reverse ? rect.top() + remaining : bottom - size - remaining;
            band = QRect(rect.left(), top, rect.width(), size);
        }
        bands.push_back({band, colour});
    }
    return bands;
}

void DrawGradientRect(QPainter& painter, const QRect& rect, COLORREF endColour, COLORREF startColour, bool horizontal,
                      bool reverse) {
    for (const GradientBand& band : GradientBands(rect, endColour, startColour, horizontal, reverse))
        painter.fillRect(band.rect, ColorFromRef(band.colour));
}
