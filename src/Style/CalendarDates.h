#pragma once
// The month calendar's date rules as pure functions: month lengths, navigation within the
// allowed range, where each day sits in the grid, which day a point hits, and how selected days
// move to another month so they keep their weekday.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <compare>
#include <vector>

// A local date and time as the calendar keeps it (no time zone; compared field by field).
struct CalDate {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const CalDate&) const = default;
    bool IsZero() const { return *this == CalDate{}; }
};

inline constexpr CalDate kCalendarMin{1990, 1, 1, 0, 0, 0};
inline constexpr CalDate kCalendarMax{2090, 12, 31, 23, 59, 59};

// The current local time, from the program's clock.
CalDate CalendarNow();

int DaysInMonth(int year, int month);
bool IsValidDate(const CalDate& date);
// 1 Sunday .. 7 Saturday.
int DayOfWeek(int year, int month, int day);

// The allowed range: min when later than 1990-01-01, else that; max when non-zero and earlier
// than 2090-12-31 23:59:59, else that.
CalDate ClampRangeMin(const CalDate& min);
CalDate ClampRangeMax(const CalDate& max);

enum CalendarCommand { kPrevYear = 0, kPrevMonth = 1, kToday = 2, kNextMonth = 3, kNextYear = 4 };
// The date a navigation command leads to: the day cut to the new month's length, hour and minute
// kept, seconds 0; forward stops at max, backward at min.
CalDate NavigateDate(const CalDate& selected, int command, const CalDate& today, const CalDate& min,
                     const CalDate& max);

// First day of the week (0 Sunday .. 6 Saturday) from the locale's digit (0 Monday .. 6 Sunday):
// (digit + 1) mod 7 in every UI language (a day later under some languages started an English
// week on Tuesday); 1 when not a digit.
int FirstDayOfWeekFromDigit(const QString& digit);
// The locale's digit of the system's first day of the week.
QString LocaleFirstDayDigit();

// The grid column 1..7 of a weekday (1 Sunday .. 7 Saturday).
int WeekdayColumn(int weekday, int firstDayOfWeek);
// The weekday (1 Sunday .. 7 Saturday) shown in a column.
int ColumnWeekday(int column, int firstDayOfWeek);
// The rectangles of days 1..days of the month in the grid (index 0 is day 1).
std::vector<QRect> DayRects(int year, int month, const QRect& grid, int firstDayOfWeek);
// The first day whose rectangle holds the point and which inRange admits; 0 for none.
template <class InRange> int HitDay(const std::vector<QRect>& rects, const QPoint& point, InRange inRange) {
    for (int day = 1; day <= int(rects.size()); ++day)
        if (inRange(day) && rects[day - 1].contains(point)) return day;
    return 0;
}

// Selected days moved to another month so they keep their weekday; days that fall outside the
// new month are dropped. Weekdays of the 1st of the old and the new month, 1 Sunday .. 7 Saturday.
std::vector<int> MoveSelectedDays(const std::vector<int>& days, int oldFirstWeekday, int newFirstWeekday,
                                  int daysInNewMonth);
// The days of a month in a column.
std::vector<int> DaysInColumn(int year, int month, int column, int firstDayOfWeek);
