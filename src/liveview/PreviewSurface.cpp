/*
 * Draws the video area in layers: the base class paints the picture, then come the state text on
 * its black box and the recording mark. The text is stored here and a change asks for a repaint,
 * while the mark is fetched from a callback during each paint, so a change of the mark alone shows
 * only at the next repaint.
 */
#include "liveview/PreviewSurface.h"

#include "Style/CellFont.h"

#include <QtGui/QPainter>

namespace {
// One font per purpose, made once: painting runs once per picture.
const QFont& MarkFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("Microsoft YaHei"));
        f.setPixelSize(18);
        f.setWeight(QFont::Bold);
        return f;
    }();
    return font;
}

// The video area's text font: height 12, average width 6, weight 400.
const QFont& StateFont() {
    static const QFont font = CellFont(QStringLiteral("Microsoft YaHei"), 12, 6, 400);
    return font;
}
}  // namespace

// QRect::right() is the last pixel inside, so 1 is added to reach the edge: an area 400 wide from
// x 0 puts the mark at 340 to 380.
QRect RecordMarkRect(const QRect& area) { return QRect(area.right() + 1 - 60, area.top() + 10, 40, 30); }

PreviewSurface::PreviewSurface(QWidget* parent) : VideoSurface(parent) {}

void PreviewSurface::SetText(const QString& text) {
    if (m_text == text) return;
    m_text = text;
    update();
}

void PreviewSurface::paintEvent(QPaintEvent* event) {
    VideoSurface::paintEvent(event);
    const bool picture = !currentFrame().isNull();
    // Calling an empty std::function throws, so an unset source counts as no mark.
    const RecordMark mark = picture && m_recordMark ? m_recordMark() : RecordMark::None;
    if (m_text.isEmpty() && mark == RecordMark::None) return;
    QPainter painter(this);
    if (!m_text.isEmpty()) {
        // Orange on a black box, readable over any picture.
        painter.setFont(StateFont());
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        painter.fillRect(painter.boundingRect(rect(), flags, m_text), Qt::black);
        painter.setPen(QColor(255, 142, 0));
        painter.drawText(rect(), flags, m_text);
    }
    if (mark != RecordMark::None) {
        painter.setFont(MarkFont());
        painter.setPen(mark == RecordMark::Recording ? QColor(255, 0, 0) : QColor(255, 176, 0));
        painter.drawText(RecordMarkRect(rect()), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Rec"));
    }
}
