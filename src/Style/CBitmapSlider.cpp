/*
 * Keeps a position inside a range and shows it as a thumb over a channel that can be filled up to
 * the thumb's centre. The load functions store the image sizes, and Track() packs these with the
 * margins and the range for the SliderMath functions. Painting and dragging both convert through
 * that one track, so the thumb is drawn where the mouse code expects it. Mouse and key handlers
 * change the value through SetPos, which clamps and repaints but tells nobody; the handlers post
 * to the parent afterwards.
 */
#include "Style/CBitmapSlider.h"

#include "platform/Messages.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionFocusRect>
#include <cstdlib>

namespace {

// Writes the target only on success, so a failed load leaves the caller's image as it was.
bool LoadImageFile(const QString& path, QImage& into) {
    QImage image(path);
    if (image.isNull()) return false;
    into = image;
    return true;
}

}  // namespace

// Strong focus lets both Tab and a click give the slider the keyboard. The widget is not declared
// opaque because keyed-out pixels must let the background show through.
CBitmapSlider::CBitmapSlider(QWidget* parent, int controlId) : QWidget(parent), m_controlId(controlId) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The position is not clamped to the new range here; that happens at the next SetPos.
void CBitmapSlider::SetRange(int minimum, int maximum, bool redraw) {
    m_min = minimum;
    SetRangeMax(maximum, redraw);
}

void CBitmapSlider::SetRangeMin(int minimum, bool redraw) {
    m_min = minimum;
    if (redraw) update();
}

void CBitmapSlider::SetRangeMax(int maximum, bool redraw) {
    m_max = maximum;
    if (redraw) update();
}

// The maximum is applied first, so the minimum wins if the two are ever the wrong way round. With
// a range of 0 to 100, 120 becomes 100 and -5 becomes 0. No message is posted, so the owner can
// call this without hearing its own change back.
void CBitmapSlider::SetPos(int pos) {
    if (pos > m_max) pos = m_max;
    if (pos < m_min) pos = m_min;
    m_pos = pos;
    update();
}

int CBitmapSlider::SetPageSize(int size) {
    const int previous = m_page;
    m_page = size;
    return previous;
}

// Disabling ends a running drag, so later mouse moves no longer shift the thumb. The state is the
// slider's own flag; QWidget's enabled state is left alone.
void CBitmapSlider::Enable(bool enable) {
    m_enabled = enable;
    if (!enable && m_dragging) {
        m_dragging = false;
        releaseMouse();
    }
    update();
}

bool CBitmapSlider::LoadChannelBitmaps(const QString& path, const QString& activePath, const QString& disabledPath,
                                       bool transparent, COLORREF key, int pixelX, int pixelY) {
    // An empty path is a request to remove the channel and counts as success.
    if (path.isEmpty()) {
        m_channelLoaded = false;
        m_channel = m_activeChannel = m_disabledChannel = QImage();
        return true;
    }
    // The images are loaded into locals first, so when one of them fails the slider keeps its
    // former set whole.
    QImage channel, active, disabled;
    if (!LoadImageFile(path, channel)) return false;
    const bool hasActive = !activePath.isEmpty();
    // A disabled channel is only taken together with an active one.
    if (hasActive && !LoadImageFile(activePath, active)) return false;
    if (hasActive && !disabledPath.isEmpty() && !LoadImageFile(disabledPath, disabled)) return false;
    if (transparent) {
        channel = KeyOutColour(channel, key, pixelX, pixelY);
        if (!active.isNull()) active = KeyOutColour(active, key, pixelX, pixelY);
        if (!disabled.isNull()) disabled = KeyOutColour(disabled, key, pixelX, pixelY);
    }
    m_channel = channel;
    m_activeChannel = active;
    m_disabledChannel = disabled;
    m_width = channel.width();
    m_height = channel.height();
    // The fit and vertical flags are read during the load, so they shape this step only if they
    // are set by then. Without fitting, the slider's length and breadth are those of the channel
    // image.
    if (m_fit) {
        // The control takes the channel's breadth and keeps its own length.
        if (m_vertical) {
            resize(m_width, height());
            m_height = height();
        } else {
            resize(width(), m_height);
            m_width = width();
        }
    }
    m_channelLoaded = true;
    update();
    return true;
}

// Works like the channel load, except that the disabled form does not depend on an active one. All
// images are read before any member changes, so a failure keeps the old thumb.
bool CBitmapSlider::LoadThumbBitmaps(const QString& path, const QString& activePath, const QString& disabledPath,
                                     bool transparent, COLORREF key, int pixelX, int pixelY) {
    if (path.isEmpty()) {
        m_thumbLoaded = false;
        m_thumb = m_activeThumb = m_disabledThumb = QImage();
        return true;
    }
    QImage thumb, active, disabled;
    if (!LoadImageFile(path, thumb)) return false;
    if (!activePath.isEmpty() && !LoadImageFile(activePath, active)) return false;
    if (!disabledPath.isEmpty() && !LoadImageFile(disabledPath, disabled)) return false;
    if (transparent) {
        // The mask made from the normal thumb serves all three forms.
        thumb = KeyOutColour(thumb, key, pixelX, pixelY);
        if (!active.isNull()) active = ApplyMask(active, thumb);
        if (!disabled.isNull()) disabled = ApplyMask(disabled, thumb);
    }
    m_thumb = thumb;
    m_activeThumb = active;
    m_disabledThumb = disabled;
    m_thumbWidth = thumb.width();
    m_thumbHeight = thumb.height();
    // With no channel to give a size, the widget's size at this moment becomes the track's length
    // and breadth.
    if (!m_channelLoaded) {
        m_width = width();
        m_height = height();
    }
    m_thumbLoaded = true;
    update();
    return true;
}

// Built afresh on each call, so changes to the public margins or the vertical flag count at once.
SliderTrack CBitmapSlider::Track() const {
    SliderTrack t;
    t.length = m_vertical ? m_height : m_width;
    t.thumb = m_vertical ? m_thumbHeight : m_thumbWidth;
    t.start = m_vertical ? m_marginTop : m_marginLeft;
    t.end = m_vertical ? m_marginBottom : m_marginRight;
    t.minimum = m_min;
    t.maximum = m_max;
    return t;
}

// The channel goes first because the thumb lies over it. A disabled slider without a disabled
// thumb image shows no thumb at all.
void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int centre = ThumbCentre();
    if (m_channelLoaded) paintChannel(painter, centre);
    if (m_thumbLoaded && (m_enabled || !m_disabledThumb.isNull())) paintThumb(painter, centre);
    if (m_drawFocusRect && m_hasFocus && m_enabled) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CBitmapSlider::paintChannel(QPainter& painter, int centre) {
    const int length = m_vertical ? m_height : m_width;
    const QImage* filled = nullptr;
    if (!m_activeChannel.isNull() && (m_enabled || !m_disabledThumb.isNull()))
        filled = &m_activeChannel;
    else if (!m_disabledChannel.isNull())
        filled = &m_disabledChannel;
    if (!filled) {
        drawChannelPart(painter, m_channel, 0, length);
        return;
    }
    // The two parts meet at the thumb's centre: with a length of 200 and the centre at 80, the
    // filled image covers 0 to 79 and the plain one 80 to 199.
    drawChannelPart(painter, m_channel, centre, length);
    drawChannelPart(painter, *filled, 0, centre);
}

void CBitmapSlider::drawChannelPart(QPainter& painter, const QImage& image, int from, int to) {
    if (to <= from || image.isNull()) return;
    const int imageLength = m_vertical ? image.height() : image.width();
    const int breadth = m_vertical ? m_width : m_height;
    auto place = [&](int at, int sourceAt, int run) {
        if (m_vertical)
            painter.drawImage(QRect(0, at, breadth, run), image, QRect(0, sourceAt, breadth, run));
        else
            painter.drawImage(QRect(at, 0, run, breadth), image, QRect(sourceAt, 0, run, breadth));
    };
    // The image is long enough, so one copy does, with source and target at the same offset.
    if (to <= imageLength) {
        place(from, from, to - from);
        return;
    }
    // Too short: repeat the image so its pattern lines up with the slider's first column.
    for (int at = from; at < to;) {
        // Taking the offset modulo the image length keeps the pattern in phase wherever the part
        // begins. For a 50 pixel image and the part 30 to 120, the runs are 20 pixels from source
        // 30, then 50 from 0, then 20 from 0.
        const int sourceAt = at % imageLength;
        const int run = std::min(imageLength - sourceAt, to - at);
        place(at, sourceAt, run);
        at += run;
    }
}

void CBitmapSlider::paintThumb(QPainter& painter, int centre) {
    const QImage* thumb = &m_thumb;
    if (m_dragging && m_enabled && !m_activeThumb.isNull())
        thumb = &m_activeThumb;
    else if (!m_enabled && !m_disabledThumb.isNull())
        thumb = &m_disabledThumb;
    // The centre is a position along the slider, so half the thumb is taken off to get its leading
    // edge. Across the slider the margin alone places it.
    const QPoint at = m_vertical ? QPoint(m_marginLeft, centre - m_thumbHeight / 2)
                                 : QPoint(centre - m_thumbWidth / 2, m_marginTop);
    painter.drawImage(at, *thumb);
}

int CBitmapSlider::along(const QPointF& point) const { return m_vertical ? int(point.y()) : int(point.x()); }

// Reads the position when called, so SetPos has to come first.
void CBitmapSlider::post(unsigned message) { PostMsg(parentWidget(), message, WPARAM(m_controlId), LPARAM(m_pos)); }

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (!m_enabled || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    const int d = along(event->position()) - ThumbCentre();
    // With the centre at 40 and a 20 pixel thumb, a press at 46 stores an offset of 6, so the
    // target stays 40 and the thumb does not jump. A press at 70 is outside the half width of 10,
    // stores 0 and brings the centre to 70, if the track reaches that far.
    const int halfThumb = (m_vertical ? m_thumbHeight : m_thumbWidth) / 2;
    // A press on the thumb keeps the grip; a press beside it brings the thumb's centre under the mouse.
    m_dragOffset = std::abs(d) <= halfThumb ? d : 0;
    moveThumbTo(along(event->position()));
    // A press on the thumb may leave the position unchanged, yet the thumb must still switch to
    // its active image.
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && m_enabled) moveThumbTo(along(event->position()));
}

void CBitmapSlider::moveThumbTo(int alongPixel) {
    const SliderTrack track = Track();
    const int target = SliderClampPixel(track, alongPixel - m_dragOffset);
    // Compares pixels, not positions: where several positions share a pixel, a mouse that has not
    // really moved the thumb must not round the position to another one.
    if (target == SliderPixelOfPos(track, m_pos)) return;
    SetPos(SliderPosOfPixel(track, target));
    post(WM_SLIDER_POS_CHANGING);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_enabled || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    update();
    // Posted even if the position did not change, so the parent hears of the end of each
    // left-button release while enabled.
    post(WM_SLIDER_POS_CHANGED);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    if (!m_enabled) return;
    // The new value may leave the range, since SetPos clamps it: from 95 with a page of 20,
    // PageDown asks for 115 and gets 100 when that is the maximum. The message follows even if the
    // position stayed the same.
    int pos = m_pos;
    switch (event->key()) {
    case Qt::Key_PageUp: pos = m_pos - m_page; break;
    case Qt::Key_PageDown: pos = m_pos + m_page; break;
    case Qt::Key_End: pos = m_max; break;
    case Qt::Key_Home: pos = m_min; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos = m_pos - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos = m_pos + 1; break;
    default: return QWidget::keyPressEvent(event);
    }
    SetPos(pos);
    post(WM_SLIDER_POS_CHANGED);
}

// The own focus flag decides whether paintEvent draws the focus frame, so each change needs a
// repaint.
void CBitmapSlider::focusInEvent(QFocusEvent* event) {
    m_hasFocus = true;
    update();
    QWidget::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event) {
    m_hasFocus = false;
    update();
    QWidget::focusOutEvent(event);
}
