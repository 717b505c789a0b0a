/*
 * Shows one month as a grid of days and lets the user pick one by mouse or through the strip of
 * buttons. After construction the selection changes through SetSelectedDate, which checks the
 * range, recomputes the cells, updates the caption and posts the message to the parent; Navigate
 * and a mouse release both go through it. Painting and hit testing share m_dayCells, which
 * therefore must be recomputed whenever the size or the month changes. m_pressedDay and m_hoverDay
 * use 0 for no day.
 */
#include "playback/CCalendarWnd.h"

#include "platform/Messages.h"
#include "playback/CCalendarCaptionWnd.h"
#include "playback/CCalendarToolBarWnd.h"
#include "playback/PlaybackCalendarLogic.h"
#include "playback/PlaybackGlobals.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace quaylet {

namespace {

std::function<void()>& BeepFunction() {
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

QColor Sys(QPalette::ColorRole role) { return QApplication::palette().color(role); }

// A dark topLeft with a light bottomRight looks sunken, the reverse raised; r is a copy, so the
// caller's rectangle stays as it is.
void DrawFrame(QPainter& p, QRect r, QColor topLeft, QColor bottomRight) {
    r.adjust(0, 0, -1, -1);
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

void SetCalendarBeep(std::function<void()> beep) {
    // An empty function brings the default back, since calling an empty std::function throws.
    BeepFunction() = beep ? std::move(beep) : [] { QApplication::beep(); };
}

void CalendarBeep() { BeepFunction()(); }

CCalendarWnd::CCalendarWnd(QWidget* parent, int controlId)
    : QWidget(parent),
      m_controlId(controlId),
      m_selected(QDateTime::currentDateTime()),
      m_minimum(CalendarMinimum()),
      m_maximum(CalendarMaximum()),
      m_firstDay(CalendarFirstDay(LocaleFirstWeekdayDigit(), g_nLanguageID)),
      m_dayFont(QApplication::font().family(), 10),  // the family of every other text of the window
      m_now([] { return QDateTime::currentDateTime(); }) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_caption = new CCalendarCaptionWnd(this);
    m_toolBar = new CCalendarToolBarWnd(this);
    // Set directly, not through SetSelectedDate, so building the calendar posts no message.
    m_caption->SetDate(m_selected.date(), m_firstDay);
    setCursor(CalendarCursor(191));
}

bool CCalendarWnd::Create(int x, int y) {
    const QFontMetrics metrics(QApplication::font());
    // A font height of 16 gives lines of 24: two for the caption and seven for the day grid with
    // its margins, 216 in all, plus the button strip.
    const int line = metrics.height() * 3 / 2;
    m_captionHeight = line * 2;
    setGeometry(x, y, 16 * metrics.maxWidth(), m_toolBar->StripHeight() + line * 9);
    LayOutChildren();  // also before the first showing, which is when Qt delivers the resize
    return true;
}

void CCalendarWnd::SetRange(const QDateTime& minimum, const QDateTime& maximum) {
    // An invalid end means no limit beyond the calendar's own; the selected date is not moved into
    // a new range.
    m_minimum = minimum.isValid() ? qBound(CalendarMinimum(), minimum, CalendarMaximum()) : CalendarMinimum();
    m_maximum = maximum.isValid() ? qBound(CalendarMinimum(), maximum, CalendarMaximum()) : CalendarMaximum();
    update();
}

int CCalendarWnd::SetSelectedDate(const QDateTime& date) {
    if (!date.isValid() || date < m_minimum || date > m_maximum) return 0;
    m_selected = date;
    ComputeDayCells();
    m_caption->SetDate(date.date(), m_firstDay);
    update();
    PostMsg(parentWidget(), WM_CALENDAR_DATE_CHANGED, WPARAM(m_controlId), 0);
    return 1;
}

void CCalendarWnd::Navigate(int button) {
    const QDateTime next = CalendarNavigate(m_selected, button, m_now(), m_minimum, m_maximum);
    // An unchanged date beeps without being posted again; a refused one beeps too.
    if (next == m_selected || !SetSelectedDate(next)) CalendarBeep();
    update();
}

void CCalendarWnd::ComputeDayCells() {
    if (m_captionHeight == 0) m_captionHeight = QFontMetrics(QApplication::font()).height() * 3;
    const QRect area(QPoint(10, m_captionHeight + 5), QPoint(width() - 10, height() - m_toolBar->StripHeight() - 5));
    // Six rows, as a month can touch six weeks. With a width of 300 the area is 281 wide and cw is
    // 40, so column 3 starts at 10 + 2 * 40 = 90; columns count from 1, rows from 0.
    const int cw = area.width() / 7, ch = area.height() / 6;
    const QDate d = m_selected.date();
    for (int day = 1; day <= 31; ++day) {
        if (day > d.daysInMonth()) {
            m_dayCells[size_t(day - 1)] = QRect();
            continue;
        }
        const DayPlace place = CalendarDayPlace(d.year(), d.month(), day, m_firstDay);
        m_dayCells[size_t(day - 1)] = QRect(area.left() + (place.column - 1) * cw, area.top() + place.row * ch, cw, ch);
    }
}

bool CCalendarWnd::InRange(int day) const {
    const QDate d(m_selected.date().year(), m_selected.date().month(), day);
    // The day is tested at the selected time of day, which a click keeps: with a minimum of noon
    // on the 5th and 09:00 selected, the 5th is out of range.
    const QDateTime when(d, m_selected.time());
    return when >= m_minimum && when <= m_maximum;
}

int CCalendarWnd::DayAt(QPoint point) const {
    for (int day = 1; day <= m_selected.date().daysInMonth(); ++day)
        if (m_dayCells[size_t(day - 1)].contains(point)) return InRange(day) ? day : 0;
    return 0;
}

QRect CCalendarWnd::DayRect(int day) const {
    return day >= 1 && day <= 31 ? m_dayCells[size_t(day - 1)] : QRect();
}

void CCalendarWnd::resizeEvent(QResizeEvent*) { LayOutChildren(); }

void CCalendarWnd::LayOutChildren() {
    const int strip = m_toolBar->StripHeight();
    m_toolBar->setGeometry(2, height() - strip - 2, width() - 4, strip);
    m_toolBar->LayOutButtons();
    m_caption->setGeometry(2, 2, width() - 4, m_captionHeight);
    ComputeDayCells();
}

void CCalendarWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Sys(QPalette::Base));
    DrawFrame(p, rect(), Sys(QPalette::Shadow), Sys(QPalette::Light));
    DrawFrame(p, rect().adjusted(1, 1, -1, -1), Sys(QPalette::Dark), Sys(QPalette::Midlight));
    p.setFont(m_dayFont);
    const QDate shown = m_selected.date();
    const QDate today = m_now().date();
    for (int day = 1; day <= shown.daysInMonth(); ++day) {
        const QRect cell = m_dayCells[size_t(day - 1)];
        QColor text = Sys(QPalette::Text);
        // The selected day wins over today, and today over the grey of a day out of range.
        if (day == shown.day()) {
            p.fillRect(cell, Sys(QPalette::Button));
            text = Sys(QPalette::ButtonText);
        } else if (today.year() == shown.year() && today.month() == shown.month() && today.day() == day) {
            p.fillRect(cell, Sys(QPalette::ToolTipBase));
            text = Sys(QPalette::ToolTipText);
        } else if (!InRange(day)) {
            text = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        }
        p.setPen(text);
        p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(day));
        // Sunken while the pointer is on the pressed day, raised once it has left it; other days
        // react to hover only when none is pressed.
        const bool underMouse = m_pressedDay == day && m_hoverDay == day;
        if (underMouse) {
            DrawFrame(p, cell, Sys(QPalette::Shadow), Sys(QPalette::Light));
        } else if (m_pressedDay == day || (m_pressedDay == 0 && m_hoverDay == day)) {
            DrawFrame(p, cell, Sys(QPalette::Light), Sys(QPalette::Shadow));
        } else if (day == shown.day()) {
            DrawFrame(p, cell, Sys(QPalette::Shadow), Sys(QPalette::Light));
        }
    }
}

void CCalendarWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressedDay = m_hoverDay = DayAt(event->position().toPoint());
    setCursor(CalendarCursor(192));
    update();
}

void CCalendarWnd::mouseMoveEvent(QMouseEvent* event) {
    const int day = DayAt(event->position().toPoint());
    if (day != m_hoverDay) {
        m_hoverDay = day;
        update();
    }
    if (!(event->buttons() & Qt::LeftButton)) setCursor(CalendarCursor(191));
}

void CCalendarWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int day = DayAt(event->position().toPoint());
    // Press and release must meet on the same day; picking the selected day again posts nothing.
    if (day != 0 && day == m_pressedDay) {
        const QDate shown = m_selected.date();
        const QDateTime picked(QDate(shown.year(), shown.month(), day), m_selected.time());
        if (picked != m_selected) SetSelectedDate(picked);
    }
    m_pressedDay = m_hoverDay = 0;
    setCursor(CalendarCursor(191));
    update();
}

void CCalendarWnd::focusOutEvent(QFocusEvent* event) {
    // A press under way is dropped, so a later release selects nothing.
    m_pressedDay = m_hoverDay = 0;
    update();
    QWidget::focusOutEvent(event);
}

void CCalendarWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_pressedDay = 0;
        update();
        // Returns without the base class, which would pass Escape on to the parent, where a dialog
        // closes on it.
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quaylet
