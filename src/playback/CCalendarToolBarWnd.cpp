/*
 * Draws five navigation buttons and turns mouse input into steps of the calendar. A press records
 * the button and, for an arrow, starts the repeat timer; a tick with the pointer still on that
 * button calls Navigate, and so does a release over it. m_pressed and m_hover, -1 for none, drive
 * both the painting and these decisions. The constructor works out the heights, which the calendar
 * needs before it can place the strip and have the buttons laid out.
 */
#include "playback/CCalendarToolBarWnd.h"

#include "playback/CCalendarCaptionWnd.h"
#include "playback/CCalendarWnd.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace quaylet {

namespace {

constexpr int kImageWidth = 10;
constexpr QRgb kMaskColour = 0xFFFF00FF;

// Tooltip codes of the buttons; the middle one shows its text instead.
constexpr int kToolTipCodes[5] = {10048, 10049, 0, 10051, 10050};

}  // namespace

QImage CalendarArrowStrip() {
    QImage strip = QImage(QStringLiteral(":/quaylet/IDB_190.bmp")).convertToFormat(QImage::Format_ARGB32);
    // Pixels of the mask colour become fully transparent; the alpha bits are forced on first so
    // that only the colour is compared.
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if ((strip.pixel(x, y) | 0xFF000000) == kMaskColour) strip.setPixel(x, y, 0);
    return strip;
}

QCursor CalendarCursor(int id) {
    const QPixmap hand(QStringLiteral(":/quaylet/IDC_%1.png").arg(id));
    // Without a picture the cursor falls back to Qt's own hand; the hot spot (6, 0) lies on the
    // top edge of the picture.
    return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 6, 0);
}

CCalendarToolBarWnd::CCalendarToolBarWnd(CCalendarWnd* calendar)
    : QWidget(calendar), m_calendar(calendar), m_arrows(CalendarArrowStrip()) {
    setMouseTracking(true);
    const int imageHeight = m_arrows.isNull() ? 9 : m_arrows.height();
    // Without the bitmap an arrow counts as 9 high: a font height of 16 then gives buttons of 18
    // and a strip of 18 * 3 / 2 + 2 = 29.
    m_buttonHeight = qMax(QFontMetrics(QApplication::font()).height(), 2 * imageHeight);
    m_stripHeight = m_buttonHeight * 3 / 2 + 2;
    connect(&m_qtimer, &QTimer::timeout, this, &CCalendarToolBarWnd::OnRepeatTimer);
    m_timer.start = [this](int ms) { m_qtimer.start(ms); };
    m_timer.stop = [this] { m_qtimer.stop(); };
}

int CCalendarToolBarWnd::ButtonAt(QPoint point) const {
    for (int i = 0; i < 5; ++i)
        if (m_buttons[size_t(i)].contains(point)) return i;
    return -1;
}

void CCalendarToolBarWnd::resizeEvent(QResizeEvent*) { LayOutButtons(); }

void CCalendarToolBarWnd::LayOutButtons() {
    const int a = 2 * (m_arrows.isNull() ? 9 : m_arrows.height());
    const int top = 2 + (height() - 2 - m_buttonHeight) / 2;
    const int w = width();
    m_buttons[0] = QRect(QPoint(10, top), QPoint(10 + a, top + m_buttonHeight));
    m_buttons[1] = QRect(QPoint(11 + a, top), QPoint(11 + 2 * a, top + m_buttonHeight));
    m_buttons[3] = QRect(QPoint(w - 11 - 2 * a, top), QPoint(w - 11 - a, top + m_buttonHeight));
    m_buttons[4] = QRect(QPoint(w - 10 - a, top), QPoint(w - 10, top + m_buttonHeight));
    // Comes last because it fills the gap up to button 3: with a of 18 and w of 200 the arrows
    // take x 10 to 47 and 153 to 190, leaving 48 to 152.
    m_buttons[2] = QRect(QPoint(12 + 2 * a, top), QPoint(m_buttons[3].left() - 1, top + m_buttonHeight));
}

void CCalendarToolBarWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintCalendarGradient(p, rect());
    const QPalette& pal = QApplication::palette();
    for (int i = 0; i < 5; ++i) {
        const QRect r = m_buttons[size_t(i)];
        const bool hover = m_hover == i, pressed = m_pressed == i;
        const QPoint shift = pressed && hover ? QPoint(1, 1) : QPoint();
        if (i == 2) {
            p.setPen(hover ? pal.color(QPalette::Highlight) : QColor(84, 84, 84));
            p.drawText(r.translated(shift), Qt::AlignCenter | Qt::TextSingleLine, GetPlaybackText(10047));
        } else if (!m_arrows.isNull()) {
            // The strip holds five normal pictures, then five for hover: button 1 under the
            // pointer is cut from x 60.
            const QRect source((hover ? i + 5 : i) * kImageWidth, 0, kImageWidth, m_arrows.height());
            const QPoint at = r.center() - QPoint(kImageWidth / 2, m_arrows.height() / 2) + shift;
            p.drawImage(at, m_arrows, source);
        }
        if (hover || pressed) {
            const bool sunken = pressed && hover;
            p.setPen(sunken ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow));
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
}

void CCalendarToolBarWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_calendar->setFocus();
    m_pressed = m_hover = ButtonAt(event->position().toPoint());
    setCursor(CalendarCursor(191));
    // Nothing moves yet on the press; the first step comes from a tick or from the release.
    if (m_pressed >= 0 && m_pressed != kToday && m_timer.start) m_timer.start(m_repeat.Start());
    update();
}

void CCalendarToolBarWnd::mouseMoveEvent(QMouseEvent* event) {
    const int hit = ButtonAt(event->position().toPoint());
    if (hit != m_hover) {
        m_hover = hit;
        setToolTip(hit >= 0 && kToolTipCodes[hit] ? GetPlaybackText(kToolTipCodes[hit]) : QString());
        update();
    }
}

void CCalendarToolBarWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_timer.stop) m_timer.stop();
    const int hit = ButtonAt(event->position().toPoint());
    const int pressed = m_pressed;
    m_pressed = m_hover = -1;
    update();
    // Releasing elsewhere, or after a press between the buttons, takes no step.
    if (hit >= 0 && hit == pressed) m_calendar->Navigate(hit);
}

void CCalendarToolBarWnd::leaveEvent(QEvent*) {
    m_hover = -1;
    update();
}

void CCalendarToolBarWnd::OnRepeatTimer() {
    // The timer is left running here, and as a QTimer it fires again at its last interval, so the
    // repeat resumes when the pointer returns to the held button.
    if (m_pressed < 0 || m_hover != m_pressed) return;
    m_calendar->Navigate(m_pressed);
    if (const int interval = m_repeat.Tick(); interval && m_timer.start) m_timer.start(interval);
}

}  // namespace quaylet
