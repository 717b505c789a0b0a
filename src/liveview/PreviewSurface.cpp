#include "liveview/PreviewSurface.h"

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

const QFont& StateFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("Microsoft YaHei"));
        f.setPixelSize(14);
        return f;
    }();
    return font;
}
}  // namespace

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
    const bool mark = picture && m_recordMark && m_recordMark();
    if (m_text.isEmpty() && !mark) return;
    QPainter painter(this);
    if (!m_text.isEmpty()) {
        painter.setFont(StateFont());
        painter.setPen(QColor(255, 128, 0));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }
    if (mark) {
        painter.setFont(MarkFont());
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(RecordMarkRect(rect()), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Rec"));
    }
}
