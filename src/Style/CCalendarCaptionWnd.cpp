/*
 * Draws the month title and the seven weekday names, and turns clicks on a name into a weekday
 * selection in the calendar. resizeEvent computes the column rectangles that painting, font
 * fitting and hit testing all share. Columns count from 1, and 0 stands for none in the hot and
 * pressed state. The strip keeps its own copy of the date, which the calendar has to hand over
 * through SetDate whenever the shown month changes.
 */
#include "Style/CCalendarCaptionWnd.h"

#include "Style/CCalendarWnd.h"
#include "Style/CColorStatic.h"
#include "Style/Frame3d.h"
#include "Style/TextFit.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"

#include <QtGui/QFontInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

constexpr COLORREF kCaptionBlue = RGBRef(54, 159, 242);
// ui-text-ids: 10273 10274 10275 10276 10277 10278 10279
constexpr int kFirstWeekdayText = 10272;  // + 1 Sunday .. 7 Saturday
// ui-text-ids: 11220 11221 11222 11223 11224 11225 11226 11227 11228 11229 11230 11231
constexpr int kFirstMonthText = 11219;    // + 1 January .. 12 December

bool MonthNameFirst(int uiLanguage) { return uiLanguage == 1 || uiLanguage == 3; }

}  // namespace

// The month is added to the base text number, so it must be 1 to 12: March gives 11219 + 3 =
// 11222. In the numeric form the year is padded to four digits and the month is not padded.
QString CalendarTitle(int year, int month, int uiLanguage) {
    if (MonthNameFirst(uiLanguage)) return QStringLiteral("%1, %2").arg(GetLangText(kFirstMonthText + month)).arg(year);
    return QStringLiteral("%1%2%3%4")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(GetLangText(10263))
        .arg(month)
        .arg(GetLangText(10264));
}

CCalendarCaptionWnd::CCalendarCaptionWnd(CCalendarWnd* calendar)
    : QWidget(calendar), m_calendar(calendar), m_date(CalendarNow()) {
    // Without tracking, Qt sends moves only while a button is held, and names would not light up
    // under the mouse.
    setMouseTracking(true);
}

void CCalendarCaptionWnd::SetDate(const CalDate& date) {
    m_date = date;
    repaint();
}

QString CCalendarCaptionWnd::ColumnName(int column) const {
    // Each column is labelled with the weekday it really shows, whatever the first day is.
    return GetLangText(kFirstWeekdayText + ColumnWeekday(column, m_calendar->FirstDayOfWeek()));
}

void CCalendarCaptionWnd::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    // Ten pixels stay free on each side. A width of 370 gives columns of 50 pixels, the first from
    // 10 to 59 and the second from 60 to 109; the -1 is there because the corner points are
    // inclusive. What the division leaves over stays at the right.
    const int columnWidth = (w - 20) / 7;
    for (int i = 0; i < 7; ++i)
        m_columns[i] = QRect(QPoint(10 + i * columnWidth, h / 2 + 5), QPoint(10 + (i + 1) * columnWidth - 1, h - 2));
}

// Outside multi-select this gives 0 everywhere, which also switches off the hover and press
// effects built on it.
int CCalendarCaptionWnd::HitColumn(const QPoint& point) const {
    if (!m_multiSelect) return 0;
    for (int i = 0; i < 7; ++i)
        if (m_columns[i].contains(point)) return i + 1;
    return 0;
}

QFont CCalendarCaptionWnd::ColumnFont() const {
    QFont smallest = font();
    for (int column = 1; column <= 7; ++column) {
        // A pixel of space on each side keeps neighbouring names apart.
        const QFont fitting = FontFittingWidth(font(), ColumnName(column), m_columns[column - 1].width() - 2);
        // Sizes are compared through QFontInfo because a font set in points reports no pixel size
        // of its own.
        if (QFontInfo(fitting).pixelSize() < QFontInfo(smallest).pixelSize()) smallest = fitting;
    }
    return smallest;
}

void CCalendarCaptionWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    const QRect title(0, 0, w, 3 * h / 5);
    DrawGradientRect(p, title, kCaptionBlue, kCaptionBlue, false, true);
    const QPalette pal = palette();
    Draw3dRect(p, title, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    p.setPen(Qt::white);
    p.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, CalendarTitle(m_date.year, m_date.month, GetUiLanguage()));
    const QRect header(QPoint(0, title.bottom() + 1), QPoint(w - 1, h - 1));
    p.fillRect(header, m_multiSelect ? pal.color(QPalette::Button) : ColorFromRef(kCaptionBlue));
    const QColor nameColour = m_multiSelect ? pal.color(QPalette::ButtonText) : QColor(Qt::white);
    // Set only after the title is drawn, so the title keeps the strip's normal font.
    p.setFont(ColumnFont());
    for (int column = 1; column <= 7; ++column) {
        QRect cell = m_columns[column - 1];
        // A pressed name looks sunken only while the mouse is over it; dragged off, it is drawn
        // raised to show that a release would do nothing.
        const bool down = column == m_pressed && column == m_hot;
        if (m_multiSelect && (column == m_hot || column == m_pressed)) {
            const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Shadow);
            Draw3dRect(p, cell.adjusted(0, 1, 0, -1), down ? dark : light, down ? light : dark);
        }
        if (down) cell.translate(1, 1);
        p.setPen(nameColour);
        p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, ColumnName(column));
    }
}

// Accepts 0, so callers can pass a hot or pressed column without testing it.
void CCalendarCaptionWnd::RepaintColumn(int column) {
    if (column >= 1 && column <= 7) repaint(m_columns[column - 1].adjusted(-2, -2, 2, 2));
}

void CCalendarCaptionWnd::mousePressEvent(QMouseEvent* event) {
    m_calendar->setFocus(Qt::MouseFocusReason);
    m_pressed = m_hot = HitColumn(event->position().toPoint());
    RepaintColumn(m_pressed);
}

void CCalendarCaptionWnd::mouseMoveEvent(QMouseEvent* event) {
    const int hit = HitColumn(event->position().toPoint());
    if (hit == m_hot) return;
    const int old = std::exchange(m_hot, hit);
    // During a press only the pressed column changes its look, so other columns are left
    // unpainted.
    if (!m_pressed || old == m_pressed) RepaintColumn(old);
    if (!m_pressed || hit == m_pressed) RepaintColumn(hit);
}

void CCalendarCaptionWnd::mouseReleaseEvent(QMouseEvent* event) {
    m_hot = HitColumn(event->position().toPoint());
    // A click counts only when pressed and released on the same column. Ctrl keeps the days that
    // are already selected.
    if (m_hot && m_hot == m_pressed)
        m_calendar->SelectWeekday(m_hot, !(event->modifiers() & Qt::ControlModifier));
    // Both states are cleared before the repaints, because repaint() draws at once and would still
    // show the old look.
    const int pressed = std::exchange(m_pressed, 0);
    const int hot = std::exchange(m_hot, 0);
    RepaintColumn(pressed);
    RepaintColumn(hot);
}
