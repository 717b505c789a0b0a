/*
 * Does the calendar's date arithmetic without keeping any state. Navigation turns a button into a
 * new date held within the bounds, while the first-day value derived from the locale digit feeds
 * both the header codes and the day placement. Both must get the same value, or the headers will
 * not match the columns below them.
 */
#include "playback/PlaybackCalendarLogic.h"

#include <QtCore/QLocale>

namespace quaylet {

QDateTime CalendarMinimum() { return QDateTime(QDate(1990, 1, 1), QTime(0, 0, 0)); }
QDateTime CalendarMaximum() { return QDateTime(QDate(2090, 12, 31), QTime(23, 59, 59)); }

namespace {

QDateTime MonthsLater(const QDateTime& from, int months) {
    const QDate d = from.date();
    // Months are counted from year 0 so that a step carries across years. 31 January 2024 plus 1
    // gives index 24289, so year 2024, month 2, and the day drops to 29.
    int index = d.year() * 12 + (d.month() - 1) + months;
    const int year = index / 12, month = index % 12 + 1;
    const int day = qMin(d.day(), QDate(year, month, 1).daysInMonth());
    return QDateTime(QDate(year, month, day), from.time());
}

}  // namespace

QDateTime CalendarNavigate(const QDateTime& selected, int button, const QDateTime& now, const QDateTime& minimum,
                           const QDateTime& maximum) {
    QDateTime result;
    switch (button) {
    case kYearBack: result = MonthsLater(selected, -12); break;
    case kMonthBack: result = MonthsLater(selected, -1); break;
    case kToday: result = now; break;
    case kMonthForward: result = MonthsLater(selected, 1); break;
    case kYearForward: result = MonthsLater(selected, 12); break;
    // An unknown button returns the selection as it is, without applying the bounds.
    default: return selected;
    }
    if (result > maximum) result = maximum;
    if (result < minimum) result = minimum;
    return result;
}

int CalendarFirstDay(int localeDigit, int /*languageId*/) {
    // The digit counts from Monday and the grid from Sunday, in every language: the weekday
    // headers already follow the language's own order of its weekday names.
    if (localeDigit < 0 || localeDigit > 6) return 1;
    return (localeDigit + 1) % 7;
}

int LocaleFirstWeekdayDigit() { return int(QLocale().firstDayOfWeek()) - 1; }  // Qt: Monday 1 .. Sunday 7

QString CalendarTitle(int year, int month, int languageId, const std::function<QString(int)>& text) {
    if (languageId == 1033 || languageId == 1045)
        return QStringLiteral("%1, %2").arg(text(711219 + month)).arg(year);
    return QStringLiteral("%1%2%3%4")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(text(10037))
        .arg(month)
        .arg(text(10038));
}

int CalendarWeekdayCode(int cell, int languageId, int firstDay) {
    const int weekday = (firstDay + cell) % 7;  // 0 Sunday
    if (languageId == 1033 || languageId == 1045) return 10040 + weekday;
    // These texts start at Monday, so Sunday (0) becomes offset 6 and Monday (1) offset 0.
    return 10040 + (weekday + 6) % 7;
}

DayPlace CalendarDayPlace(int year, int month, int day, int firstDay) {
    const QDate first(year, month, 1);
    int row = 0;
    DayPlace place{1, 0};
    for (int d = 1; d <= day; ++d) {
        const int weekday = QDate(year, month, d).dayOfWeek() % 7;  // 0 Sunday
        int column = weekday + 1 - firstDay;
        if (column <= 0) column += 7;
        // A column that does not advance means the week has wrapped. With Monday first, a month
        // starting on Sunday puts day 1 in column 7, row 0 and day 2 in column 1, row 1. Day 1 is
        // exempt because place holds only its starting value then.
        if (d > 1 && column <= place.column) ++row;
        place = {column, row};
    }
    Q_UNUSED(first);
    return place;
}

}  // namespace quaylet
