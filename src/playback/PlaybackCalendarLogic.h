#pragma once
// The rules of the library's calendar, apart from its windows: where a navigation button leads,
// which weekday starts the grid, the title of a month, and the auto-repeat of a held button.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <functional>

namespace quaylet {

QDateTime CalendarMinimum();  // 1990-01-01 00:00:00
QDateTime CalendarMaximum();  // 2090-12-31 23:59:59

// Navigation buttons, left to right.
enum CalendarButton { kYearBack = 0, kMonthBack = 1, kToday = 2, kMonthForward = 3, kYearForward = 4 };

// The date a button leads to from `selected`: the day is clamped to the new month's length and the
// time of day kept; a step past a bound stops at the bound. `now` is the today button's date.
QDateTime CalendarNavigate(const QDateTime& selected, int button, const QDateTime& now,
                           const QDateTime& minimum = CalendarMinimum(), const QDateTime& maximum = CalendarMaximum());

// The grid's first column, 0 Sunday to 6 Saturday, from the locale's first weekday digit
// (0 Monday to 6 Sunday, -1 when it is no digit); the language does not move it.
int CalendarFirstDay(int localeDigit, int languageId);
// The locale's first weekday as that digit.
int LocaleFirstWeekdayDigit();

// The month title: "<month name>, <year>" for English and Polish, "<year><10037><month><10038>"
// for every other language; text gives the library's texts by code.
QString CalendarTitle(int year, int month, int languageId, const std::function<QString(int)>& text);
// The text code of header cell k (0..6): the name of the weekday that column holds. The texts
// run Monday to Sunday from 10040, in English and Polish Sunday to Saturday.
int CalendarWeekdayCode(int cell, int languageId, int firstDay);

// The column (1..7) and row (0..5) of a day in a month's grid.
struct DayPlace {
    int column;
    int row;
};
DayPlace CalendarDayPlace(int year, int month, int day, int firstDay);

// A held navigation button: ten ticks 300 ms apart, then 100 ms apart.
class CalendarRepeat {
public:
    static constexpr int kSlowMs = 300, kFastMs = 100, kSlowTicks = 10;
    // Pressing starts the slow phase; the interval to start the timer with.
    int Start() {
        m_slow = true;
        m_ticks = 0;
        return kSlowMs;
    }
    // A tick that ran the action: 0 when the timer keeps its interval, else the new interval.
    int Tick() {
        if (!m_slow) return 0;
        if (m_ticks >= kSlowTicks) {
            m_slow = false;
            return kFastMs;
        }
        ++m_ticks;
        return 0;
    }
    bool Slow() const { return m_slow; }

private:
    bool m_slow = true;
    int m_ticks = 0;
};

}  // namespace quaylet
