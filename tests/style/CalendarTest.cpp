// The month calendar as the local playback search bar uses it: its date rules, clicks in both
// selection modes, navigation with its beeps and its repeat timing, and the messages it posts.
#include "StyleTestSupport.h"
#include "Style/CCalendarCaptionWnd.h"
#include "Style/CCalendarToolBarWnd.h"
#include "Style/CCalendarWnd.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "platform/WinTime.h"

#include <QtCore/QDateTime>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using M = MessageRecorder::Message;

struct CalendarFixture : testing::Test {
    MessageRecorder host;
    CCalendarWnd* calendar = nullptr;
    int beeps = 0;
    int language = 1;

    void SetUp() override {
        UseBuiltSkin();
        g_UiTextTable.Load();  // the shipped texts, so the screenshots show names and captions
        language = GetUiLanguage();
        SetUiLanguage(0);
        SetNow(QDateTime(QDate(2021, 3, 31), QTime(10, 20, 30)));
        CCalendarWnd::SetBeep([this] { ++beeps; });
        CCalendarWnd::SetFirstDayDigitSource([] { return QStringLiteral("6"); });  // Sunday first
        host.resize(400, 400);
        calendar = new CCalendarWnd;
        ASSERT_TRUE(calendar->Create(false, 0, 0, &host, 0));
        host.show();
        host.take();
    }
    void TearDown() override {
        CCalendarWnd::SetBeep(nullptr);
        CCalendarWnd::SetFirstDayDigitSource(nullptr);
        SetClockSource(nullptr);
        SetUiLanguage(language);
    }
    static void SetNow(const QDateTime& now) {
        const qint64 ms = now.toMSecsSinceEpoch();
        SetClockSource([ms] { return ms; });
    }
    void ClickDay(int day, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(calendar, Qt::LeftButton, modifiers, calendar->DayRectangles()[day - 1].center());
    }
};

}  // namespace

TEST(CalendarDates, NavigationCutsTheDayAndStopsAtTheRange) {
    const CalDate today{2021, 6, 9, 8, 0, 0};
    struct Case { CalDate from; int command; CalDate to; };
    const Case cases[] = {
        {{2021, 3, 31, 10, 20, 30}, kPrevMonth, {2021, 2, 28, 10, 20, 0}},
        {{2020, 3, 31, 10, 20, 0}, kPrevMonth, {2020, 2, 29, 10, 20, 0}},
        {{2000, 3, 31, 0, 0, 0}, kPrevMonth, {2000, 2, 29, 0, 0, 0}},
        {{2021, 1, 15, 1, 2, 3}, kPrevMonth, {2020, 12, 15, 1, 2, 0}},
        {{2021, 12, 15, 1, 2, 3}, kNextMonth, {2022, 1, 15, 1, 2, 0}},
        {{2020, 2, 29, 5, 6, 0}, kNextYear, {2021, 2, 28, 5, 6, 0}},
        {{2090, 12, 15, 9, 0, 0}, kNextYear, {2090, 12, 31, 23, 59, 59}},
        {{2090, 12, 15, 9, 0, 0}, kNextMonth, {2090, 12, 31, 23, 59, 59}},
        {{1990, 1, 15, 9, 0, 0}, kPrevMonth, {1990, 1, 1, 0, 0, 0}},
        {{1990, 6, 15, 9, 0, 0}, kPrevYear, {1990, 1, 1, 0, 0, 0}},
        {{2021, 3, 31, 10, 20, 30}, kToday, {2021, 6, 9, 10, 20, 0}},
    };
    for (const Case& c : cases) {
        const CalDate got = NavigateDate(c.from, c.command, today, kCalendarMin, kCalendarMax);
        EXPECT_EQ(got, c.to) << c.from.year << "-" << c.from.month << " command " << c.command;
    }
    EXPECT_EQ(ClampRangeMin({1980, 1, 1}), kCalendarMin);
    EXPECT_EQ(ClampRangeMin({2000, 1, 1}), (CalDate{2000, 1, 1}));
    EXPECT_EQ(ClampRangeMax({}), kCalendarMax);
    EXPECT_EQ(ClampRangeMax({2100, 1, 1}), kCalendarMax);
    EXPECT_FALSE(IsValidDate({2021, 2, 29}));
    EXPECT_FALSE(IsValidDate({2021, 13, 1}));
    EXPECT_FALSE(IsValidDate({}));
    EXPECT_TRUE(IsValidDate({2020, 2, 29}));
}

TEST(CalendarDates, FirstDayColumnsAndMovedSelections) {
    // The same in every UI language: a Monday-first locale starts on Monday in English too.
    struct Case { const char* digit; int first; };
    const Case cases[] = {{"0", 1}, {"6", 0}, {"5", 6}, {"x", 1}, {"", 1}, {"7", 1}, {"-1", 1}};
    for (const Case& c : cases) EXPECT_EQ(FirstDayOfWeekFromDigit(c.digit), c.first) << c.digit;

    // January 2023 starts on a Sunday: first column with Sunday first, last with Monday first.
    const QRect grid(10, 40, 140, 120);
    const auto sundayFirst = DayRects(2023, 1, grid, 0);
    ASSERT_EQ(sundayFirst.size(), 31u);
    EXPECT_EQ(sundayFirst[0], QRect(10, 40, 20, 20));
    EXPECT_EQ(sundayFirst[7].topLeft(), QPoint(10, 60));
    const auto mondayFirst = DayRects(2023, 1, grid, 1);
    EXPECT_EQ(mondayFirst[0].topLeft(), QPoint(130, 40));
    EXPECT_EQ(mondayFirst[1].topLeft(), QPoint(10, 60));
    EXPECT_EQ(HitDay(sundayFirst, QPoint(15, 45), [](int) { return true; }), 1);
    EXPECT_EQ(HitDay(sundayFirst, QPoint(15, 45), [](int d) { return d != 1; }), 0);
    EXPECT_EQ(DaysInColumn(2023, 1, 1, 0), (std::vector<int>{1, 8, 15, 22, 29}));
    EXPECT_EQ(ColumnWeekday(1, 1), 2);  // Monday

    // Days 1 and 8 of a month starting on Sunday, moved to one starting on Tuesday: only 6 stays.
    EXPECT_EQ(MoveSelectedDays({1, 8}, 1, 3, 31), (std::vector<int>{6}));
    EXPECT_EQ(MoveSelectedDays({30, 31}, 3, 1, 28), (std::vector<int>{}));
}

TEST_F(CalendarFixture, SingleSelectClicksPostOnceAndGreyDaysRefuse) {
    EXPECT_EQ(calendar->FirstDayOfWeek(), 0);
    ClickDay(10);
    EXPECT_EQ(calendar->GetSelectedDate(), (CalDate{2021, 3, 10, 10, 20, 0}));
    EXPECT_EQ(host.take(), (std::vector<M>{{WM_CALENDAR_DATE_CHANGED, 0, 0}}));
    ClickDay(10);
    EXPECT_TRUE(host.take().empty());
    // Days outside the range are grey and cannot be clicked.
    calendar->SetDateRange({2021, 3, 5, 0, 0, 0}, {2021, 3, 20, 0, 0, 0});
    ClickDay(25);
    EXPECT_EQ(calendar->GetSelectedDate().day, 10);
    EXPECT_FALSE(calendar->SetSelectedDate({2021, 3, 25, 0, 0, 0}));
    EXPECT_FALSE(calendar->SetSelectedDate({2021, 2, 30, 0, 0, 0}));
    EXPECT_TRUE(host.take().empty());
    EXPECT_TRUE(SaveScreenshot(*calendar, "calendar_single"));
}

TEST_F(CalendarFixture, NavigationBeepsWhenNothingChanges) {
    // Construction kept the current seconds: the first today command selects today again silently.
    calendar->Navigate(kToday);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(calendar->GetSelectedDate(), (CalDate{2021, 3, 31, 10, 20, 0}));
    calendar->Navigate(kToday);
    EXPECT_EQ(beeps, 1);
    calendar->Navigate(kPrevMonth);
    EXPECT_EQ(calendar->GetSelectedDate(), (CalDate{2021, 2, 28, 10, 20, 0}));
    // After a click on today's cell the today command only beeps.
    calendar->Navigate(kNextMonth);
    ClickDay(31);
    calendar->Navigate(kToday);
    EXPECT_EQ(beeps, 2);
    ASSERT_TRUE(calendar->SetSelectedDate({2090, 12, 15, 9, 0, 0}));
    calendar->Navigate(kNextYear);
    EXPECT_EQ(calendar->GetSelectedDate(), kCalendarMax);
    EXPECT_EQ(beeps, 2);
    calendar->Navigate(kNextYear);
    EXPECT_EQ(beeps, 3);
    // Marks are cleared by every navigation.
    calendar->m_dayMarks[3] = 1;
    calendar->Navigate(kPrevYear);
    EXPECT_EQ(calendar->m_dayMarks[3], 0);
    EXPECT_FALSE(host.take().empty());
}

TEST_F(CalendarFixture, MultiSelectByClicksRangesAndWeekdays) {
    calendar->SetMultiSelect(true);
    ASSERT_TRUE(calendar->SetSelectedDate({2023, 1, 4, 0, 0, 0}));  // January 2023 starts on a Sunday
    ClickDay(3);
    ClickDay(5, Qt::ControlModifier);
    EXPECT_EQ(calendar->SelectedDays(), (std::vector<int>{3, 5}));
    ClickDay(3, Qt::ControlModifier);  // Ctrl toggles
    EXPECT_EQ(calendar->SelectedDays(), (std::vector<int>{5}));
    // Shift drag from 9 to 11 adds the run after the nearest selected day's run.
    QTest::mousePress(calendar, Qt::LeftButton, Qt::ShiftModifier, calendar->DayRectangles()[8].center());
    QMouseEvent move(QEvent::MouseMove, QPointF(calendar->DayRectangles()[10].center()),
                     calendar->mapToGlobal(QPointF(calendar->DayRectangles()[10].center())), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(calendar, &move);
    QTest::mouseRelease(calendar, Qt::LeftButton, Qt::ShiftModifier, calendar->DayRectangles()[10].center());
    EXPECT_EQ(calendar->SelectedDays(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    // A plain click starts over.
    ClickDay(1);
    EXPECT_EQ(calendar->SelectedDays(), (std::vector<int>{1}));
    // The weekday header: column 1 (Sunday) selects every Sunday, Ctrl adds Mondays.
    CCalendarCaptionWnd* caption = calendar->Caption();
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->ColumnRect(1).center());
    EXPECT_EQ(calendar->SelectedDays(), (std::vector<int>{1, 8, 15, 22, 29}));
    QTest::mouseClick(caption, Qt::LeftButton, Qt::ControlModifier, caption->ColumnRect(2).center());
    EXPECT_EQ(calendar->SelectedDays().size(), 10u);
    // Moving to February keeps the weekdays: February 2023 starts on a Wednesday.
    host.take();
    calendar->Navigate(kNextMonth);
    EXPECT_EQ(calendar->SelectedDays(), (std::vector<int>{5, 6, 12, 13, 19, 20, 26, 27}));
    EXPECT_EQ(host.take(), (std::vector<M>{{WM_CALENDAR_DATE_CHANGED, 0, 0}}));
    EXPECT_TRUE(SaveScreenshot(*calendar, "calendar_multi"));
}

TEST_F(CalendarFixture, WeekdayHeaderIsInertInSingleSelect) {
    CCalendarCaptionWnd* caption = calendar->Caption();
    EXPECT_EQ(caption->HitColumn(caption->ColumnRect(1).center()), 0);
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->ColumnRect(1).center());
    EXPECT_TRUE(calendar->SelectedDays().empty());
}

TEST_F(CalendarFixture, ArrowsRepeatElevenTimesSlowlyThenFast) {
    CCalendarToolBarWnd* bar = calendar->ToolBar();
    const QPoint next = bar->ButtonRect(kNextMonth).center();
    // A short click navigates once, on release.
    QTest::mouseClick(bar, Qt::LeftButton, {}, next);
    EXPECT_EQ(calendar->GetSelectedDate().month, 4);
    EXPECT_FALSE(bar->IsRepeating());

    QTest::mousePress(bar, Qt::LeftButton, {}, next);
    EXPECT_TRUE(bar->IsRepeating());
    for (int step = 1; step <= CCalendarToolBarWnd::kFirstStageSteps; ++step) {
        EXPECT_EQ(bar->RepeatInterval(), CCalendarToolBarWnd::kFirstInterval) << step;
        bar->OnRepeatTimer();
    }
    EXPECT_EQ(bar->RepeatInterval(), CCalendarToolBarWnd::kFastInterval);
    bar->OnRepeatTimer();
    // Twelve steps from April 30: February cuts the day to 28 for good.
    EXPECT_EQ(calendar->GetSelectedDate(), (CalDate{2022, 4, 28, 10, 20, 0}));
    // Off the button: the ticks move nothing; back on: they resume.
    QMouseEvent off(QEvent::MouseMove, QPointF(1, 1), bar->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &off);
    bar->OnRepeatTimer();
    EXPECT_EQ(calendar->GetSelectedDate().month, 4);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(bar->IsRepeating());
    EXPECT_EQ(calendar->GetSelectedDate().month, 4);  // released elsewhere: no last step

    // Today never repeats and has no tip.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->ButtonRect(kToday).center());
    EXPECT_FALSE(bar->IsRepeating());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->ButtonRect(kToday).center());
    EXPECT_EQ(calendar->GetSelectedDate(), (CalDate{2021, 3, 31, 10, 20, 0}));
    EXPECT_TRUE(bar->ButtonTip(kToday).isEmpty());
}

TEST_F(CalendarFixture, WeekdayNamesStayApartInEveryLanguage) {
    // The names are painted one per column; a longer language's names must not run into each
    // other ("TueWedThu"): each fits its column with a pixel to spare on either side.
    CCalendarCaptionWnd* caption = calendar->Caption();
    QStringList touching;
    for (int language = 0; language < kLanguageCount; ++language) {
        SetUiLanguage(language);
        const QFontMetrics fm(caption->ColumnFont());
        EXPECT_GE(QFontInfo(caption->ColumnFont()).pixelSize(), 9);
        for (int column = 1; column <= 7; ++column)
            if (fm.horizontalAdvance(caption->ColumnName(column)) > caption->ColumnRect(column).width() - 2)
                touching << QStringLiteral("%1: %2").arg(language).arg(caption->ColumnName(column));
    }
    EXPECT_TRUE(touching.isEmpty()) << touching.join('\n').toStdString();
}
