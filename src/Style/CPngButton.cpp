/*
 * Draws a button from a picture holding four state frames side by side, with an optional caption
 * on top. Loading the picture sets the button's size, and the setters and mouse events change
 * state that the next paint reads. The frame is chosen from that state, while the caption's font,
 * flags, text and area are worked out together in one place.
 */
#include "CPngButton.h"

#include "foundation/TextTableFile.h"

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>

// The order decides which state wins: disabled hides all others, and pressed or checked hides
// hover. A checked button under the mouse therefore shows frame 2.
int PngButtonFrame(bool disabled, bool pressed, bool checked, bool hover) {
    if (disabled) return 3;
    if (pressed || checked) return 2;
    return hover ? 1 : 0;
}

// Breaks the text into lines of two characters for language index 0 and of one otherwise, each
// ended by a line break, the last included. "ABCD" becomes AB, CD or A, B, C, D.
QString VerticalCaption(const QString& text, int languageIndex) {
    const int perLine = languageIndex == 0 ? 2 : 1;
    QString out;
    for (int i = 0; i < text.size(); i += perLine) out += text.mid(i, perLine) + QLatin1Char('\n');
    return out;
}

CPngButton::CPngButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setAttribute(Qt::WA_Hover);
}

void CPngButton::LoadImage(const QString& path, bool keepBackground) {
    m_image = QImage(path);  // a file that does not load leaves a 0 x 0 image: the button shrinks away
    m_imageWidth = m_image.width();
    m_imageHeight = m_image.height();
    // Whole-number division: a picture 103 pixels wide gives frames of 25, and its last 3 columns
    // are not drawn.
    m_frameWidth = m_imageWidth / 4;
    setGeometry(QRect(geometry().topLeft(), QSize(m_frameWidth, m_imageHeight)));
    m_keepBackground = keepBackground;
    update();
}

void CPngButton::SetButtonText(int xOffset, int yOffset, unsigned format, const QString& text, COLORREF colour,
                               int fontHeight, bool vertical) {
    m_caption = text;
    m_captionFormat = format;
    m_captionX = xOffset;
    m_captionY = yOffset;
    m_captionColour = colour;
    m_fontHeight = fontHeight;
    m_vertical = vertical;
    m_plainCaption = false;
    setText(text);  // keeps the accessible name and tests' view of the caption
    update();
}

void CPngButton::SetToolTipText(const QString& text, bool activate) {
    // A null string keeps the earlier tip, while an empty but non-null one replaces it. Switching
    // the tip off leaves the stored text ready for the next activation.
    if (!text.isNull()) m_toolTip = text;
    setToolTip(activate ? m_toolTip : QString());
}

void CPngButton::SetChecked(bool checked) {
    m_checked = checked;
    // Caption turns 700 into bold, so a checked button also shows its caption in bold.
    m_fontWeight = checked ? 700 : 400;
    update();
}

int CPngButton::CurrentFrame() const { return PngButtonFrame(!isEnabled(), isDown(), m_checked, m_hover); }

void CPngButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_image.isNull() && m_frameWidth > 0) {
        const QRect source(CurrentFrame() * m_frameWidth, 0, m_frameWidth, m_imageHeight);
        p.drawImage(QRect(0, 0, m_frameWidth, m_imageHeight), m_image, source);
    }
    // Owner-drawn: the window text of the template is never drawn, only the caption set here.
    const CaptionLayout caption = Caption();
    if (caption.text.isEmpty()) return;
    p.setFont(caption.font);
    p.setPen(ColorFromRef(m_captionColour));
    p.drawText(caption.area, caption.flags, caption.text);
}

CPngButton::CaptionLayout CPngButton::Caption() const {
    CaptionLayout caption;
    // The empty layout returned here tells paintEvent to draw no text.
    if (m_caption.isEmpty()) return caption;
    caption.font = QFont(QStringLiteral("Microsoft YaHei"));
    // Qt accepts only pixel sizes above zero.
    caption.font.setPixelSize(qMax(1, m_fontHeight));
    caption.font.setWeight(m_fontWeight >= 700 ? QFont::Bold : QFont::Normal);
    caption.flags = TextFlagsFromDT(m_captionFormat);
    if (m_plainCaption) {
        caption.text = m_caption;
        caption.area = rect();
    } else {
        caption.text = m_vertical ? VerticalCaption(m_caption, GetUiLanguage()) : m_caption;
        // Only the left and top edges move, so the area shrinks: an x offset of 10 on a button 80
        // wide leaves 70, and centred text shifts by 5.
        caption.area = rect().adjusted(m_captionX, m_captionY, 0, 0);
    }
    return caption;
}

void CPngButton::SetCaptionPixelSize(int pixelSize) {
    m_fontHeight = pixelSize;
    update();
}
