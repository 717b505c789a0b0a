// The library's calendar: where each navigation button leads (clamped days, the range's ends and
// the beep), a held button's repeat, the titles and the first weekday, and the window itself.
#include "common/TempDir.h"
#include "platform/Messages.h"
#include "playback/CCalendarCaptionWnd.h"
#include "playback/CCalendarToolBarWnd.h"
#include "playback/CCalendarWnd.h"
#include "playback/PlaybackCalendarLogic.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quaylet;

namespace {

// The default time of day, 10:20:30, is not midnight, so comparing whole QDateTime values also
// shows that a month step or a day click keeps the time.
QDateTime At(int y, int m, int d, int hh = 10, int mm = 20, int ss = 30) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Collects the date-change messages a calendar posts to its parent.
class DateChanges : public QWidget, public MessageTarget {
public:
    // The id in wParam is the number given to the calendar's constructor, so a test can tell which
    // calendar posted and how often. Other messages are ignored and also answered with 0.
    LPARAM OnMessage(const MsgEvent& msg) override {
        if (msg.message() == WM_CALENDAR_DATE_CHANGED) ids.push_back(int(msg.wParam()));
        return 0;
    }
    std::vector<int> ids;

protected:
    // Messages arrive as Qt events, so OnMessage is reached only through this override. What
    // DispatchMsgEvent does not take goes on to QWidget. Posted messages need processEvents before
    // ids shows them.
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
};

// Puts the global language back on every way out of a test, an early return from a failed ASSERT
// included, so later tests don't inherit it.
struct LanguageGuard {
    int saved = g_nLanguageID;
    ~LanguageGuard() { g_nLanguageID = saved; }
};

}  // namespace

TEST(PlaybackCalendar, NavigationClampsTheDayAndStopsAtTheRange) {
    const QDateTime now = At(2024, 7, 1);
    // A day the target month lacks becomes its last day: 31 March 2016 goes back to 29 February,
    // but in 2015 to the 28th. A step past either end lands on that end instead of being refused:
    // 10 January 1990 less a month would be in 1989, so it gives the minimum.
    const struct {
        QDateTime from;
        int button;
        QDateTime to;
    } cases[] = {
        {At(2016, 3, 31), kMonthBack, At(2016, 2, 29)},
        {At(2015, 3, 31), kMonthBack, At(2015, 2, 28)},
        {At(2016, 1, 31), kMonthBack, At(2015, 12, 31)},
        {At(2015, 12, 31), kMonthForward, At(2016, 1, 31)},
        {At(2016, 2, 29), kYearForward, At(2017, 2, 28)},
        {At(2016, 2, 29), kYearBack, At(2015, 2, 28)},
        {At(2090, 6, 15), kYearForward, CalendarMaximum()},
        {At(1990, 6, 15), kYearBack, CalendarMinimum()},
        {At(1990, 1, 10), kMonthBack, CalendarMinimum()},
        {At(2000, 5, 5), kToday, now},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarNavigate(c.from, c.button, now), c.to) << qPrintable(c.from.toString(Qt::ISODate)) << " " << c.button;
}

TEST(PlaybackCalendar, AStepThatGoesNowhereBeepsAndPostsNothing) {
    int beeps = 0;
    SetCalendarBeep([&] { ++beeps; });
    DateChanges parent;
    auto* calendar = new CCalendarWnd(&parent, 1234);
    calendar->Create(0, 0);
    ASSERT_EQ(calendar->SetSelectedDate(At(2090, 6, 15)), 1);
    // A year on from June 2090 is past the range, yet the date still moves to the maximum, so this
    // step counts as a change and stays silent. Only the next one, already at the end, beeps.
    calendar->Navigate(kYearForward);
    EXPECT_EQ(calendar->GetSelectedDate(), CalendarMaximum());
    EXPECT_EQ(beeps, 0);
    calendar->Navigate(kYearForward);
    EXPECT_EQ(beeps, 1);
    QCoreApplication::processEvents();
    // One post comes from SetSelectedDate and one from the first Navigate; the step that beeped
    // adds none.
    EXPECT_EQ(parent.ids, (std::vector<int>{1234, 1234}));
    // Outside the range or invalid: refused.
    EXPECT_EQ(calendar->SetSelectedDate(At(2091, 1, 1)), 0);
    EXPECT_EQ(calendar->SetSelectedDate(QDateTime()), 0);
    // The beep function refers to the local count, so it must be taken away before the test
    // returns.
    SetCalendarBeep(nullptr);
}

TEST(PlaybackCalendar, HeldMonthButtonRepeatsElevenTimesSlowlyThenFast) {
    DateChanges parent;
    auto* calendar = new CCalendarWnd(&parent, 1);
    calendar->Create(0, 0);
    calendar->SetSelectedDate(At(2020, 1, 15));
    CCalendarToolBarWnd* strip = calendar->ToolBar();
    std::vector<int> intervals;
    // Recording functions replace the real timer: a start notes its interval, a stop notes 0. No
    // time passes, and the test makes each tick itself by calling OnRepeatTimer.
    strip->SetRepeatTimer({[&](int ms) { intervals.push_back(ms); }, [&] { intervals.push_back(0); }});
    const QPoint forward = strip->ButtonRect(kMonthForward).center();
    QTest::mouseMove(strip, forward);
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, forward);
    ASSERT_EQ(intervals, std::vector<int>{300});
    for (int tick = 0; tick < 11; ++tick) strip->OnRepeatTimer();
    // Eleven ticks lead from January to December, so the press itself moved nothing. By the
    // eleventh the interval has gone from 300 to 100, with no stop in between.
    EXPECT_EQ(calendar->GetSelectedDate().date(), QDate(2020, 12, 15));
    EXPECT_EQ(intervals, (std::vector<int>{300, 100}));
    strip->OnRepeatTimer();
    EXPECT_EQ(calendar->GetSelectedDate().date(), QDate(2021, 1, 15));
    // Release over the button: one more step, and the timer stops.
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, forward);
    EXPECT_EQ(calendar->GetSelectedDate().date(), QDate(2021, 2, 15));
    EXPECT_EQ(intervals.back(), 0);
}

TEST(PlaybackCalendar, TitlesAndWeekdayHeadersFollowTheLanguage) {
    // Shows each text code in brackets, so the checks see which codes are asked for without
    // loading a language table.
    const auto text = [](int code) { return QStringLiteral("<%1>").arg(code); };
    EXPECT_EQ(CalendarTitle(2016, 3, 1033, text), QStringLiteral("<711222>, 2016"));
    EXPECT_EQ(CalendarTitle(2016, 3, 1045, text), QStringLiteral("<711222>, 2016"));
    EXPECT_EQ(CalendarTitle(2016, 3, 2052, text), QStringLiteral("2016<10037>3<10038>"));
    // Headers name the weekday of their column, whatever the first column is.
    const struct {
        // The same weekday has a different code by language: Sunday is 10046 for 2052 but 10040
        // for 1033. First day 0 means Sunday, so column 6 after a Monday start is Sunday.
        int cell, languageId, firstDay, code;
    } headers[] = {{0, 2052, 1, 10040}, {6, 2052, 1, 10046}, {0, 1033, 1, 10041}, {6, 1033, 1, 10040},
                   {0, 1033, 2, 10042}, {0, 2052, 0, 10046}};
    for (const auto& c : headers)
        EXPECT_EQ(CalendarWeekdayCode(c.cell, c.languageId, c.firstDay), c.code) << c.cell << " " << c.languageId;
    // First column: locale digit 0 Monday .. 6 Sunday, the same day whatever the language (a
    // Monday-first locale with English texts starts on Monday, not Tuesday).
    const struct {
        int digit, languageId, firstDay;
    } firstDays[] = {{0, 2052, 1}, {6, 2052, 0}, {6, 1033, 0}, {0, 1033, 1}, {0, 1045, 1}, {5, 1033, 6}, {-1, 1033, 1}, {7, 2052, 1}};
    for (const auto& c : firstDays) EXPECT_EQ(CalendarFirstDay(c.digit, c.languageId), c.firstDay) << c.digit << " " << c.languageId;
}

TEST(PlaybackCalendar, DaysFillTheirWeekRows) {
    // March 2016 starts on a Tuesday: with Monday first it is column 2 of row 0.
    EXPECT_EQ(CalendarDayPlace(2016, 3, 1, 1).column, 2);
    // Rows count from 0 but columns from 1. One blank cell precedes 1 March here, so the 31st is
    // in row (1 + 30) / 7 = 4.
    EXPECT_EQ(CalendarDayPlace(2016, 3, 1, 1).row, 0);
    EXPECT_EQ(CalendarDayPlace(2016, 3, 7, 1).column, 1);
    EXPECT_EQ(CalendarDayPlace(2016, 3, 7, 1).row, 1);
    EXPECT_EQ(CalendarDayPlace(2016, 3, 31, 1).row, 4);
    EXPECT_EQ(CalendarDayPlace(2016, 3, 6, 0).column, 1);  // Sunday first
}

TEST(PlaybackCalendar, ClickingADayPostsOnceAndTheSelectedDayAgainPostsNothing) {
    DateChanges parent;
    auto* calendar = new CCalendarWnd(&parent, 9);
    calendar->Create(0, 0);
    calendar->SetSelectedDate(At(2016, 3, 10));
    QCoreApplication::processEvents();
    // The post from SetSelectedDate must be delivered before this clearing, or it would arrive
    // later and be counted with the clicks.
    parent.ids.clear();
    const QPoint day12 = calendar->DayRect(12).center();
    ASSERT_EQ(calendar->DayAt(day12), 12);
    QTest::mouseClick(calendar, Qt::LeftButton, Qt::NoModifier, day12);
    EXPECT_EQ(calendar->GetSelectedDate(), At(2016, 3, 12));
    QTest::mouseClick(calendar, Qt::LeftButton, Qt::NoModifier, day12);
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.ids, std::vector<int>{9});
}

// Pictures of the calendar in English and Chinese, for a person to look at.
TEST(PlaybackCalendar, Screenshots) {
    LanguageGuard guard;
    ThePlaybackLanguageTable().Load(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"));
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    // Saving a picture does not create missing folders, so the folder has to exist first.
    QDir().mkpath(folder);
    for (const int language : {1033, 2052}) {
        g_nLanguageID = language;
        CCalendarWnd calendar(nullptr, 1);
        calendar.Create(0, 0);
        calendar.SetSelectedDate(At(2016, 3, 10));
        calendar.show();
        // Only the year is checked, since it appears as digits in both languages.
        EXPECT_TRUE(calendar.Caption()->Title().contains(QStringLiteral("2016")));
        EXPECT_TRUE(calendar.grab().save(folder + QStringLiteral("playback_calendar_%1.png").arg(language)));
    }
    g_nLanguageID = 1033;
    CCalendarCaptionWnd caption(nullptr);
    caption.SetDate(QDate(2016, 3, 1), 1);
    EXPECT_EQ(caption.Title(), QStringLiteral("March, 2016"));
    // The date is not set again: the same caption must follow the global language when its title
    // is next asked for.
    g_nLanguageID = 2052;
    EXPECT_EQ(caption.Title(), QString::fromUtf8("2016年3月"));
}
