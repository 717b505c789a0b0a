/*
 * Shows one month as a grid of days between a caption strip and a toolbar, and lets the user pick
 * a date or, in multi-select mode, a set of days. The date m_date fixes the month, UpdateDays
 * turns it into the rectangles used for painting and hit testing, and a sorted list holds the
 * selected days of that month. The toolbar changes the date through Navigate and SetSelectedDate,
 * the caption calls SelectWeekday, and mouse clicks change it directly. Day 0 means none in the
 * hot and pressed state. Create must follow the constructor, since it makes both strips and stores
 * the parent that gets the messages.
 */
#include "Style/CCalendarWnd.h"

#include "Style/CCalendarCaptionWnd.h"
#include "Style/CCalendarToolBarWnd.h"
#include "Style/Frame3d.h"
#include "Style/ResourceImages.h"
#include "foundation/TextTableFile.h"
#include "platform/Trace.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <algorithm>

namespace {

// One function shared by all calendars; while it is empty, SystemBeep uses Qt's own beep.
std::function<void()>& Beep() {
    static std::function<void()> beep;
    return beep;
}

std::function<QString()>& FirstDayDigitSource() {
    static std::function<QString()> source;
    return source;
}

void SystemBeep() {
    if (Beep())
        Beep()();
    else
        QApplication::beep();
}

}  // namespace

void CCalendarWnd::SetBeep(std::function<void()> beep) { Beep() = std::move(beep); }

// The constructor asks the source once, so it affects only calendars made after this call.
void CCalendarWnd::SetFirstDayDigitSource(std::function<QString()> source) {
    FirstDayDigitSource() = std::move(source);
}

CCalendarWnd::CCalendarWnd() : QWidget(nullptr) {
    const QPalette pal = QApplication::palette();
    m_background = pal.color(QPalette::Base);
    m_highlight3d = pal.color(QPalette::Light);
    m_shadow3d = pal.color(QPalette::Shadow);
    m_text = pal.color(QPalette::Text);
    m_selectedBack = pal.color(QPalette::Button);
    m_selectedText = pal.color(QPalette::ButtonText);
    m_todayBack = pal.color(QPalette::ToolTipBase);
    m_todayText = pal.color(QPalette::ToolTipText);
    m_dayFont = QFont(QStringLiteral("Microsoft YaHei"));
    m_dayFont.setPointSize(10);
    m_date = CalendarNow();
    // Sends empty dates through the clamps, so both limits hold usable values before any date is
    // compared with them.
    SetDateRange(CalDate{}, CalDate{});
    const QString digit = FirstDayDigitSource() ? FirstDayDigitSource()() : LocaleFirstDayDigit();
    m_firstDayOfWeek = FirstDayOfWeekFromDigit(digit);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

bool CCalendarWnd::Create(bool popup, int x, int y, QWidget* parent, int controlId) {
    if (!parent) return false;
    m_parent = parent;
    m_popup = popup;
    m_controlId = controlId;
    if (popup) {
        setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    } else {
        setParent(parent);
    }
    // Comes after setParent, which would otherwise reset the position.
    move(x, y);
    // The toolbar is made first because its height goes into the calendar's total height. If its
    // images are missing, Create stops here and no caption exists, so other methods test the
    // pointer.
    m_toolBar = new CCalendarToolBarWnd(this);
    if (!m_toolBar->Create()) {
        VTRACE("CCalendarWnd: Can't create toolbar!");
        return false;
    }
    RefreshColors();
    m_caption = new CCalendarCaptionWnd(this);
    m_caption->SetMultiSelect(m_multiSelect);
    m_caption->SetDate(m_date);
    m_boldFont = QApplication::font();
    m_boldFont.setWeight(QFont::ExtraBold);
    m_boldFont.setUnderline(true);
    const QFontMetrics metrics(QApplication::font());
    const int h = metrics.height();
    const int m = metrics.horizontalAdvance(QLatin1Char('W'));
    // A row is one and a half text lines. With a font height of 16 a row is 24, the caption takes
    // two rows, 48, and the window nine rows, 216, plus the toolbar. The caption height has to be
    // set before resize, because resizeEvent places the grid with it.
    m_captionHeight = 2 * (3 * h / 2);
    resize(16 * m, 9 * (3 * h / 2) + m_toolBar->StripHeight());
    UpdateDays();
    m_toolBar->show();
    m_caption->show();
    return true;
}

// Only the limits change; the current date is not moved into them.
void CCalendarWnd::SetDateRange(const CalDate& min, const CalDate& max) {
    m_min = ClampRangeMin(min);
    m_max = ClampRangeMax(max);
    update();
}

bool CCalendarWnd::SetSelectedDate(const CalDate& date) {
    // A refused date changes nothing and posts nothing, and Navigate turns the refusal into a
    // beep.
    if (!IsValidDate(date) || date < m_min || date > m_max) return false;
    // Must be read before m_date changes: the weekday of the old month's first day is needed to
    // carry the selected days over to the new month.
    const int oldFirst = DayOfWeek(m_date.year, m_date.month, 1);
    m_date = date;
    if (!m_keepSelectionInPlace)
        m_selectedDays = MoveSelectedDays(m_selectedDays, oldFirst, DayOfWeek(date.year, date.month, 1),
                                          DaysInMonth(date.year, date.month));
    UpdateDays();
    if (m_caption) m_caption->SetDate(m_date);
    update(m_grid);
    PostDateChanged();
    return true;
}

// The selection is dropped because the two modes keep it in different places, a list or the date
// itself. Before Create there is no caption yet; Create passes the mode on.
void CCalendarWnd::SetMultiSelect(bool multi) {
    if (multi == m_multiSelect) return;
    m_multiSelect = multi;
    m_selectedDays.clear();
    if (m_caption) {
        m_caption->SetMultiSelect(multi);
        m_caption->repaint();
        repaint();
    }
}

void CCalendarWnd::RefreshColors() {
    if (m_toolBar) m_toolBar->SetColors(m_highlight3d, m_shadow3d, m_text);
    repaint();
}

void CCalendarWnd::Navigate(int command) {
    const CalDate next = NavigateDate(m_date, command, CalendarNow(), m_min, m_max);
    // The test order matters: SetSelectedDate runs only when the date would really change, and the
    // beep covers both no change and a refusal. The marks below go by day number and are cleared
    // on each call.
    if (next == m_date || !SetSelectedDate(next)) SystemBeep();
    m_dayMarks.fill(0);
    update();
}

void CCalendarWnd::SelectWeekday(int column, bool clearFirst) {
    if (!m_multiSelect) return;
    if (clearFirst) m_selectedDays.clear();
    // Days are flipped one by one. After a clear this simply selects the whole column; without it,
    // a column 1, 8, 15, 22, 29 with 8 already selected ends with 8 off and the other four on.
    for (int day : DaysInColumn(m_date.year, m_date.month, column, m_firstDayOfWeek)) {
        if (IsSelected(day))
            RemoveDay(day);
        else
            AddDay(day);
    }
    // The early clear does not repaint the days it drops, so the whole grid is redrawn.
    repaint();
}

void CCalendarWnd::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    const int strip = m_toolBar ? m_toolBar->StripHeight() : 0;
    if (m_toolBar) m_toolBar->setGeometry(2, h - strip - 2, w - 4, strip);
    if (m_caption) m_caption->setGeometry(2, 2, w - 4, m_captionHeight);
    // The grid takes the space between the strips, and the day rectangles depend on it, so they
    // are computed last.
    m_grid = QRect(QPoint(10, m_captionHeight + 5), QPoint(w - 10 - 1, h - strip - 5 - 1));
    UpdateDays();
}

// Has to run after each change of month or grid, since painting and hit testing index these
// rectangles by day - 1.
void CCalendarWnd::UpdateDays() { m_dayRects = DayRects(m_date.year, m_date.month, m_grid, m_firstDayOfWeek); }

// A day counts if any part of it lies within the limits: with a minimum of 10:00 on the 5th, the
// 5th can still be picked because it ends at 23:59:59.
bool CCalendarWnd::InRange(int day) const {
    const CalDate first{m_date.year, m_date.month, day, 0, 0, 0};
    const CalDate last{m_date.year, m_date.month, day, 23, 59, 59};
    return last >= m_min && first <= m_max;
}

// The binary search relies on AddDay and RemoveDay keeping the list sorted. Numbers outside the
// month, which PaintDay asks about for neighbours, are just not found.
bool CCalendarWnd::IsSelected(int day) const {
    if (!m_multiSelect) return day == m_date.day;
    return std::binary_search(m_selectedDays.begin(), m_selectedDays.end(), day);
}

bool CCalendarWnd::IsToday(int day) const {
    const CalDate now = CalendarNow();
    return now.year == m_date.year && now.month == m_date.month && now.day == day;
}

int CCalendarWnd::HitTest(const QPoint& point) const {
    return HitDay(m_dayRects, point, [this](int day) { return InRange(day); });
}

// Inserting at the lower bound keeps the list sorted and free of duplicates, and a day that is
// already there causes no repaint.
void CCalendarWnd::AddDay(int day) {
    const auto at = std::lower_bound(m_selectedDays.begin(), m_selectedDays.end(), day);
    if (at != m_selectedDays.end() && *at == day) return;
    m_selectedDays.insert(at, day);
    RepaintDay(day);
}

void CCalendarWnd::RemoveDay(int day) {
    const auto at = std::lower_bound(m_selectedDays.begin(), m_selectedDays.end(), day);
    if (at == m_selectedDays.end() || *at != day) return;
    m_selectedDays.erase(at);
    RepaintDay(day);
}

void CCalendarWnd::ClearDays() {
    for (int day : std::exchange(m_selectedDays, {})) RepaintDay(day);
}

// Day 0 is accepted and ignored, which spares callers a test. The margin also refreshes what lies
// just beyond the cell, where a neighbour's block edge can depend on this day.
void CCalendarWnd::RepaintDay(int day) {
    if (day >= 1 && day <= int(m_dayRects.size())) update(m_dayRects[day - 1].adjusted(-3, -3, 3, 3));
}

void CCalendarWnd::PostDateChanged() {
    if (m_parent) PostMsg(m_parent, WM_CALENDAR_DATE_CHANGED, WPARAM(m_controlId), 0);
}

void CCalendarWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(m_dayFont);
    p.fillRect(rect(), m_background);
    const QPalette pal = palette();
    const QColor hilight = pal.color(QPalette::Light), dark = pal.color(QPalette::Shadow);
    const QColor shadow = pal.color(QPalette::Dark), light = pal.color(QPalette::Midlight);
    // A popup gets a raised border, an embedded calendar a sunken one.
    if (m_popup) {
        Draw3dRect(p, rect(), hilight, dark);
        Draw3dRect(p, rect().adjusted(1, 1, -1, -1), hilight, shadow);
    } else {
        Draw3dRect(p, rect(), dark, hilight);
        Draw3dRect(p, rect().adjusted(1, 1, -1, -1), shadow, light);
    }
    for (int day = 1; day <= int(m_dayRects.size()); ++day) PaintDay(p, day);
}

// The text colour is settled in steps: a mark wins over the selected and today colours, and the
// disabled colour for a day out of range wins over all of them.
void CCalendarWnd::PaintDay(QPainter& p, int day) {
    const QRect r = m_dayRects[day - 1];
    const bool marked = m_dayMarks[day - 1] != 0;
    QColor text = marked ? m_markedText : m_text;
    if (IsSelected(day)) {
        p.fillRect(r, m_selectedBack);
        text = marked ? m_markedText : m_selectedText;
        if (m_multiSelect) {
            // Edges only where the neighbouring cell is not selected, so a run reads as one block.
            const int column = WeekdayColumn(DayOfWeek(m_date.year, m_date.month, day), m_firstDayOfWeek);
            // With 10, 11 and 12 selected in one week, only 10 gets a left edge and 12 a right
            // one. The column tests are needed because day - 1 and day + 1 lie in another row at
            // the ends of a week.
            if (column == 1 || !IsSelected(day - 1)) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), m_shadow3d);
            if (day <= 7 || !IsSelected(day - 7)) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), m_shadow3d);
            if (column == 7 || !IsSelected(day + 1)) p.fillRect(QRect(r.right(), r.top(), 1, r.height()), m_highlight3d);
            if (!IsSelected(day + 7)) p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), m_highlight3d);
        }
    } else if (IsToday(day)) {
        p.fillRect(r, m_todayBack);
        text = marked ? m_markedText : m_todayText;
    }
    if (!InRange(day)) text = palette().color(QPalette::Disabled, QPalette::Text);
    const bool bold = std::find(m_boldDays.begin(), m_boldDays.end(), day) != m_boldDays.end();
    p.setFont(bold ? m_boldFont : m_dayFont);
    p.setPen(text);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(day));
    p.setFont(m_dayFont);
    // The pressed day comes first: sunken under the mouse, raised once the mouse has left it.
    // Other days light up only while nothing is pressed.
    if (day == m_pressedDay)
        m_hotDay == m_pressedDay ? Draw3dRect(p, r, m_shadow3d, m_highlight3d) : Draw3dRect(p, r, m_highlight3d, m_shadow3d);
    else if (day == m_hotDay && m_pressedDay == 0)
        Draw3dRect(p, r, m_highlight3d, m_shadow3d);
    else if (IsToday(day) || (!m_multiSelect && day == m_date.day))
        Draw3dRect(p, r, m_shadow3d, m_highlight3d);
}

void CCalendarWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) return;
    const int hit = HitTest(at);
    m_hotDay = m_pressedDay = hit;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (shift && hit) {
        // The range grows from the start of the run of selected days nearest before the hit day.
        int anchor = 0;
        // With 3, 4, 5 selected and Shift pressed on 8, the search meets 5 and the next loop walks
        // back to 3, so the range becomes 3 to 8. With nothing selected before it, the hit day is
        // its own anchor.
        for (int d = hit - 1; d >= 1 && !anchor; --d)
            if (IsSelected(d)) anchor = d;
        while (anchor > 1 && IsSelected(anchor - 1)) --anchor;
        int end = hit;
        if (!anchor) {
            anchor = hit;
            while (IsSelected(end + 1)) ++end;
        }
        m_rangeAnchor = anchor;
        m_rangeEnd = end;
        // Only now may the old selection go, since the search above reads it.
        ClearDays();
    } else if (!ctrl) {
        ClearDays();
    }
    RepaintDay(hit);
    setCursor(ResourceCursor(kCursorPressingHand));
    if (m_multiSelect && shift && hit) {
        // TrackMouse leaves the range alone while the mouse is on the anchor, so the anchor is
        // added here. The call at the end of the press then fills in the rest.
        AddDay(m_rangeAnchor);
    } else {
        // An anchor of -1 switches range selection off in TrackMouse.
        m_rangeAnchor = m_rangeEnd = -1;
    }
    TrackMouse(at, event->buttons(), event->modifiers());
}

void CCalendarWnd::mouseMoveEvent(QMouseEvent* event) {
    TrackMouse(event->position().toPoint(), event->buttons(), event->modifiers());
}

void CCalendarWnd::TrackMouse(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    const int hit = HitTest(point);
    if (m_multiSelect && (modifiers & Qt::ShiftModifier) && (buttons & Qt::LeftButton) && m_rangeAnchor != -1 &&
        hit && hit != m_rangeAnchor) {
        // Takes back days when the range shrinks: with anchor 5 and end 12, moving to 9 removes 10
        // to 12, and adding 5 to 9 again changes nothing.
        for (int d = hit + 1; d <= m_rangeEnd; ++d) RemoveDay(d);
        for (int d = std::min(m_rangeAnchor, hit); d <= std::max(m_rangeAnchor, hit); ++d) AddDay(d);
        m_rangeEnd = hit;
        // A range has replaced the click, so the release must not treat the day as clicked.
        m_pressedDay = 0;
    }
    if (hit == m_hotDay) return;
    const int old = std::exchange(m_hotDay, hit);
    if (!m_pressedDay || old == m_pressedDay) RepaintDay(old);
    if (!m_pressedDay || hit == m_pressedDay) RepaintDay(hit);
    if (hit) setCursor(ResourceCursor(kCursorPointingHand));
    else if (!m_pressedDay) unsetCursor();
}

void CCalendarWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_rangeAnchor = m_rangeEnd = -1;
    const int hit = HitTest(event->position().toPoint());
    m_hotDay = hit;
    // HitTest filters through InRange, and a range drag has set the pressed day to 0, so only a
    // real click on a selectable day gets in.
    if (hit && hit == m_pressedDay) {
        // The click changes the day but keeps the hour and minute, with the seconds set to zero.
        const CalDate clicked{m_date.year, m_date.month, hit, m_date.hour, m_date.minute, 0};
        if (m_multiSelect) {
            // Without Ctrl the press has already cleared the list, so the clicked day ends up
            // alone. The date moves to that day even when Ctrl takes it out of the selection.
            if ((event->modifiers() & Qt::ControlModifier) && IsSelected(hit))
                RemoveDay(hit);
            else
                AddDay(hit);
            setCursor(ResourceCursor(kCursorPointingHand));
        } else if (clicked != m_date) {
            // Both the old and the new day need redrawing. update() only schedules the paint,
            // which then sees the new date.
            RepaintDay(m_date.day);
            RepaintDay(hit);
        }
        if (clicked != m_date) {
            m_date = clicked;
            if (m_caption) m_caption->SetDate(m_date);
            PostDateChanged();
        }
    }
    const int pressed = std::exchange(m_pressedDay, 0);
    m_hotDay = 0;
    RepaintDay(pressed);
    RepaintDay(hit);
}

void CCalendarWnd::focusOutEvent(QFocusEvent* event) {
    // Called before the reset, which would lose the day number. Clearing the pressed day also
    // cancels the click, so a later release picks nothing.
    RepaintDay(m_hotDay);
    m_rangeAnchor = m_rangeEnd = -1;
    m_pressedDay = m_hotDay = 0;
    QWidget::focusOutEvent(event);
}

void CCalendarWnd::leaveEvent(QEvent* event) {
    // During a press the hot day is kept, because Qt goes on sending moves to this widget while
    // the button is held.
    if (!m_pressedDay && m_hotDay) {
        RepaintDay(std::exchange(m_hotDay, 0));
        unsetCursor();
    }
    QWidget::leaveEvent(event);
}
