/*
 * Turns mouse and key input on a bitmap time line into positions and posts them to the parent
 * widget. Presses and moves run through MoveStep, which asks the MediaTrack helpers for a new
 * position; releases and keys post the final one. Every position change ends in SetPos, which
 * clamps and repaints but posts nothing, so the player's timer can move the thumb without causing
 * a seek.
 */
#include "playback/CKVMediaSlider.h"

#include "platform/Messages.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace quaylet {

namespace {
// The thumb pictures are keyed on the colour of their top-left pixel.
QImage Keyed(const QString& resource) {
    QImage image(resource);
    if (image.isNull()) return image;
    // The loop below reads each pixel as a QRgb and needs an alpha channel, so the conversion
    // comes before the key colour is taken.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key) line[x] = 0;
    }
    return image;
}
}  // namespace

CKVMediaSlider::CKVMediaSlider(QWidget* parent, int controlId) : QWidget(parent), m_controlId(controlId) {
    m_channel = QImage(QStringLiteral(":/quaylet/IDB_168.bmp"));
    m_activeChannel = QImage(QStringLiteral(":/quaylet/IDB_169.bmp"));
    m_thumb = Keyed(QStringLiteral(":/quaylet/IDB_170.bmp"));
    m_activeThumb = Keyed(QStringLiteral(":/quaylet/IDB_167.bmp"));
    const QPixmap hand(QStringLiteral(":/quaylet/IDC_158.png"));
    setCursor(hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 6, 0));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down and hover positions would not
    // be posted.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MediaTrack CKVMediaSlider::Track() const {
    // Built anew on each call, so a resize, new margins or a new range take effect at once.
    return MediaTrack{width(), m_thumb.isNull() ? 0 : m_thumb.width(), m_marginLeft, m_marginRight, m_min, m_max};
}

void CKVMediaSlider::SetRange(int minimum, int maximum) {
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    // Clamps the old position into the new range: 80 becomes 50 when the range shrinks to 0..50.
    SetPos(m_pos);
}

void CKVMediaSlider::SetPos(int position) {
    m_pos = std::clamp(position, m_min, m_max);
    update();
}

void CKVMediaSlider::SetMargins(int left, int right, int top) {
    m_marginLeft = left;
    m_marginRight = right;
    m_marginTop = top;
}

void CKVMediaSlider::Post(unsigned message, int position) {
    PostMsg(parentWidget(), message, WPARAM(m_controlId), LPARAM(position));
}

void CKVMediaSlider::MoveStep(int mouseX) {
    const MediaTrack track = Track();
    const std::optional<int> target = MediaMoveTarget(track, m_pos, mouseX, m_grabOffset);
    if (!target) return;
    // Hover is posted even when the slider is disabled or being dragged; only the position change
    // below needs both flags.
    Post(WM_SLIDER_HOVER_POS, *target);
    if (m_dragging && m_enabled) {
        SetPos(*target);
        Post(WM_SLIDER_POS_CHANGING, m_pos);
    }
}

void CKVMediaSlider::mousePressEvent(QMouseEvent* event) {
    if (!m_enabled || event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    // Taken before MoveStep, which may already move the thumb. If the press takes it from 30 to
    // 70, the release sees 70 against 30 and still posts 70.
    m_pressPos = m_pos;
    const int x = int(event->position().x());
    m_grabOffset = MediaGrabOffset(Track(), m_pos, x);
    MoveStep(x);
}

void CKVMediaSlider::mouseMoveEvent(QMouseEvent* event) { MoveStep(int(event->position().x())); }

void CKVMediaSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_enabled || event->button() != Qt::LeftButton) return;
    m_dragging = false;
    // Repaints with the normal thumb now that the drag is over.
    update();
    // The slider stays where it is: the seek it asks for moves it on the next time update. A drag
    // has moved the position already, so the release asks for where the drag left it; a release
    // where the press was asks for nothing.
    if (const std::optional<int> target = MediaMoveTarget(Track(), m_pos, int(event->position().x()), m_grabOffset))
        Post(WM_SLIDER_POS_CHANGED, *target);
    else if (m_pos != m_pressPos)
        Post(WM_SLIDER_POS_CHANGED, m_pos);
}

void CKVMediaSlider::keyPressEvent(QKeyEvent* event) {
    if (!m_enabled) return;
    int position = m_pos;
    switch (event->key()) {
    case Qt::Key_PageUp: position -= m_page; break;
    case Qt::Key_PageDown: position += m_page; break;
    case Qt::Key_End: position = m_max; break;
    case Qt::Key_Home: position = m_min; break;
    case Qt::Key_Left:
    case Qt::Key_Up: position -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: position += 1; break;
    default: return QWidget::keyPressEvent(event);
    }
    // Clamps the step: with the default range, Page Down at 95 gives 115 and lands on 100. The
    // post below follows even when the position did not change.
    SetPos(position);
    Post(WM_SLIDER_POS_CHANGED, m_pos);
}

void CKVMediaSlider::paintEvent(QPaintEvent*) {
    if (m_channel.isNull() || m_thumb.isNull()) return;
    QPainter painter(this);
    const int centre = MediaPixelOfPos(Track(), m_pos);
    // The channel is tiled across; the part up to the thumb comes from the active channel.
    for (int x = 0; x < width(); x += m_channel.width())
        painter.drawImage(QRect(x, 0, m_channel.width(), height()), m_channel);
    painter.save();
    // Cuts the last active tile at the thumb's centre: with 40-pixel tiles and centre 50, the
    // second tile shows only 40 to 49.
    painter.setClipRect(QRect(0, 0, centre, height()));
    // A null image has width 0, so without the null test this loop would never advance.
    for (int x = 0; x < centre && !m_activeChannel.isNull(); x += m_activeChannel.width())
        painter.drawImage(QRect(x, 0, m_activeChannel.width(), height()), m_activeChannel);
    // Lifts the clip, which would otherwise cut off the thumb's right half.
    painter.restore();
    const QImage& thumb = (m_dragging && !m_activeThumb.isNull()) ? m_activeThumb : m_thumb;
    painter.drawImage(QPoint(centre - thumb.width() / 2, std::max(0, (height() - thumb.height()) / 2)), thumb);
}

}  // namespace quaylet
