/*
 * Does the calendar's date arithmetic without keeping state: validity checks, steps by month or
 * year, and the placing of days in a grid of 7 columns and 6 rows. Weekdays run from 1 for Sunday
 * to 7 for Saturday and columns from 1 to 7, but firstDayOfWeek runs from 0 for Sunday to 6 for
 * Saturday. WeekdayColumn and ColumnWeekday convert between them and are each other's inverse.
 */
#include "Style/CalendarDates.h"

#include "platform/WinTime.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <algorithm>

CalDate CalendarNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

int DaysInMonth(int year, int month) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // By this rule 2000 is a leap year and 1900 is not.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : lengths[month - 1];
}

bool IsValidDate(const CalDate& d) {
    return d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= DaysInMonth(d.year, d.month) && d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 &&
           d.second >= 0 && d.second < 60;
}

// Qt numbers Monday 1 to Sunday 7, so the remainder turns Sunday into 1, Monday into 2 and
// Saturday into 7.
int DayOfWeek(int year, int month, int day) { return QDate(year, month, day).dayOfWeek() % 7 + 1; }

CalDate ClampRangeMin(const CalDate& min) { return min > kCalendarMin ? min : kCalendarMin; }

// A zero maximum means no limit was given and yields kCalendarMax.
CalDate ClampRangeMax(const CalDate& max) { return !max.IsZero() && max < kCalendarMax ? max : kCalendarMax; }

CalDate NavigateDate(const CalDate& selected, int command, const CalDate& today, const CalDate& min,
                     const CalDate& max) {
    int year = selected.year, month = selected.month, day = selected.day;
    switch (command) {
    case kPrevYear: --year; break;
    case kPrevMonth:
        if (--month < 1) month = 12, --year;
        break;
    case kToday: year = today.year, month = today.month, day = today.day; break;
    case kNextMonth:
        if (++month > 12) month = 1, ++year;
        break;
    case kNextYear: ++year; break;
    default: return selected;
    }
    // The day is cut to the new month's length: 31 March plus a month gives 30 April, and 29
    // February 2024 plus a year gives 28 February 2025. Seconds restart at 0.
    CalDate next{year, month, std::min(day, DaysInMonth(year, month)), selected.hour, selected.minute, 0};
    // Steps are limited in the direction of travel alone; kToday is not limited here.
    if ((command == kNextMonth || command == kNextYear) && next > max) next = max;
    if ((command == kPrevMonth || command == kPrevYear) && next < min) next = min;
    return next;
}

int FirstDayOfWeekFromDigit(const QString& digit) {
    // Anything but a single digit from 0 to 6 falls back to Monday.
    if (digit.size() != 1 || digit[0] < QLatin1Char('0') || digit[0] > QLatin1Char('6')) return 1;
    return (digit[0].unicode() - '0' + 1) % 7;
}

QString LocaleFirstDayDigit() {
    // Qt counts Monday 1 .. Sunday 7; the digit counts Monday 0 .. Sunday 6.
    return QString::number(int(QLocale::system().firstDayOfWeek()) - 1);
}

int WeekdayColumn(int weekday, int firstDayOfWeek) {
    const int column = weekday - firstDayOfWeek;
    // With Monday first (1), Monday is 2 - 1 = column 1, while Sunday gives 0 and wraps to column
    // 7.
    return column < 1 ? column + 7 : column;
}

int ColumnWeekday(int column, int firstDayOfWeek) { return (column + firstDayOfWeek - 1) % 7 + 1; }

std::vector<QRect> DayRects(int year, int month, const QRect& grid, int firstDayOfWeek) {
    // Whole-number division leaves spare pixels at the right and bottom edges. Six rows are enough
    // even for 31 days starting in column 7.
    const int columnWidth = grid.width() / 7;
    const int rowHeight = grid.height() / 6;
    std::vector<QRect> rects;
    int top = grid.top();
    for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        const int column = WeekdayColumn(DayOfWeek(year, month, day), firstDayOfWeek);
        rects.emplace_back((column - 1) * columnWidth + grid.left(), top, columnWidth, rowHeight);
        if (column == 7) top += rowHeight;
    }
    return rects;
}

std::vector<int> MoveSelectedDays(const std::vector<int>& days, int oldFirstWeekday, int newFirstWeekday,
                                  int daysInNewMonth) {
    std::vector<int> moved;
    for (int day : days) {
        // Keeps a selected day on its weekday and row. Example: if the 1st moves from weekday 3 to
        // 5, day 10 becomes 8, while day 1 becomes -1 and is dropped.
        const int to = day - (newFirstWeekday - oldFirstWeekday);
        if (to >= 1 && to <= daysInNewMonth) moved.push_back(to);
    }
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    return moved;
}

std::vector<int> DaysInColumn(int year, int month, int column, int firstDayOfWeek) {
    std::vector<int> days;
    const int weekday = ColumnWeekday(column, firstDayOfWeek);
    for (int day = 1; day <= DaysInMonth(year, month); ++day)
        if (DayOfWeek(year, month, day) == weekday) days.push_back(day);
    return days;
}
