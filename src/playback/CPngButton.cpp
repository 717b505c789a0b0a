#include "playback/CPngButton.h"

#include "playback/PlaybackGlobals.h"
#include "Style/PaintedCaption.h"

#include <QtGui/QPainter>

namespace quaylet {

int PngButtonFrame(bool enabled, bool pressed, bool checked, bool hover) {
    if (!enabled) return 3;
    if (pressed || checked) return 2;
    return hover ? 1 : 0;
}

QString VerticalCaption(const QString& text, int languageId) {
    const int perLine = languageId == 1033 ? 2 : 1;
    QString lines;
    for (qsizetype i = 0; i < text.size(); ++i) {
        lines += text[i];
        if ((i + 1) % perLine == 0) lines += QLatin1Char('\n');
    }
    return lines;
}

CPngButton::CPngButton(QWidget* parent, int controlId) : QAbstractButton(parent), m_controlId(controlId) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

bool CPngButton::LoadImage(const QString& path) {
    QImage image(path);
    if (image.isNull()) return false;
    m_image = image;
    m_frameWidth = image.width() / 4;
    m_frameHeight = image.height();
    resize(m_frameWidth, m_frameHeight);
    update();
    return true;
}

void CPngButton::SetButtonText(int xOffset, const QString& text, QColor colour, int fontHeight, bool vertical) {
    m_text = text;
    setText(text);  // also what accessibility and tests read
    m_textColour = colour;
    m_textOffset = QPoint(xOffset, 6);
    m_textFormat = Qt::AlignLeft | Qt::AlignTop;
    m_bWholeRectText = false;
    m_nFontHeight = fontHeight;
    m_bVertical = vertical;
    update();
}

void CPngButton::SetToolTipText(const QString& text) { setToolTip(text); }

int CPngButton::CurrentFrame() const { return PngButtonFrame(isEnabled(), isDown(), m_bChecked, m_bHover); }

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_image.isNull())
        painter.drawImage(QPoint(0, 0), m_image, QRect(CurrentFrame() * m_frameWidth, 0, m_frameWidth, m_frameHeight));
    if (m_text.isEmpty()) return;
    // The family of every other text of the window; only the size and weight are the caption's.
    QFont font = this->font();
    font.setPixelSize(qMax(1, m_nFontHeight));
    font.setWeight(QFont::Weight(qBound(100, m_nFontWeight, 900)));
    painter.setFont(font);
    painter.setPen(m_textColour);
    if (m_bWholeRectText) {
        painter.drawText(rect(), m_textFormat | Qt::AlignVCenter, m_text);
    } else if (m_bVertical) {
        painter.drawText(rect().translated(m_textOffset), m_textFormat, VerticalCaption(m_text, g_nLanguageID));
    } else {
        // A caption longer than the picture leaves (a long language) gets a smaller font, and is
        // cut with its whole text in the tooltip only past the smallest one.
        const QRect box(m_textOffset, QPoint(width() - 3, height() - 1));
        DrawCaption(painter, *this, box, m_textFormat, font, m_text);
    }
}

void CPngButton::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// A double click counts as a second press, so quick clicks are not lost.
void CPngButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace quaylet
