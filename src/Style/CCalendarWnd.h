#pragma once
// A self-drawn month calendar: a caption strip (month and year, weekday names), the grid of the
// month's days and a navigation strip (previous and next year and month, today). It keeps one
// selected date, or in multi-select mode also a set of selected days; days outside the allowed
// range are grey and cannot be clicked; today is highlighted. A change of the selected date posts
// WM_CALENDAR_DATE_CHANGED (wParam: the control identifier, lParam 0) to the parent window.
#include "Style/CalendarDates.h"
#include "platform/Messages.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <array>
#include <functional>
#include <vector>

class CCalendarCaptionWnd;
class CCalendarToolBarWnd;

class CCalendarWnd : public QWidget {
    Q_OBJECT
public:
    // The system beep when navigation changes nothing; tests count it instead.
    static void SetBeep(std::function<void()> beep);
    // The locale's first-day-of-week digit (0 Monday .. 6 Sunday), read at construction.
    static void SetFirstDayDigitSource(std::function<QString()> source);

    CCalendarWnd();

    // A popup (a tool window above the others, owned by parent) or a child of parent; false
    // without a parent or when a strip cannot be made.
    bool Create(bool popup, int x, int y, QWidget* parent, int controlId = 0);

    void SetDateRange(const CalDate& min, const CalDate& max);
    CalDate RangeMin() const { return m_min; }
    CalDate RangeMax() const { return m_max; }
    bool SetSelectedDate(const CalDate& date);
    const CalDate& GetSelectedDate() const { return m_date; }
    void SetMultiSelect(bool multi);
    bool IsMultiSelect() const { return m_multiSelect; }
    void RefreshColors();
    int FirstDayOfWeek() const { return m_firstDayOfWeek; }
    const std::vector<int>& SelectedDays() const { return m_selectedDays; }
    const std::vector<QRect>& DayRectangles() const { return m_dayRects; }
    CCalendarCaptionWnd* Caption() const { return m_caption; }
    CCalendarToolBarWnd* ToolBar() const { return m_toolBar; }

    // From the navigation strip: 0 previous year, 1 previous month, 2 today, 3 next month, 4 next year.
    void Navigate(int command);
    // From the caption strip in multi-select mode: toggles every day of column 1..7.
    void SelectWeekday(int column, bool clearFirst);

    // Public for the owner to set after creation (then RefreshColors).
    QColor m_background, m_highlight3d, m_shadow3d, m_text;
    QColor m_selectedBack, m_selectedText, m_todayBack, m_todayText;
    QColor m_markedText{0, 255, 194};
    std::array<int, 31> m_dayMarks{};
    bool m_keepSelectionInPlace = false;
    std::vector<int> m_boldDays;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool InRange(int day) const;
    bool IsSelected(int day) const;
    bool IsToday(int day) const;
    int HitTest(const QPoint& point) const;
    void AddDay(int day);
    void RemoveDay(int day);
    void ClearDays();
    void UpdateDays();
    void RepaintDay(int day);
    void PostDateChanged();
    void PaintDay(QPainter& p, int day);
    void TrackMouse(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    QFont m_dayFont;
    QFont m_boldFont;
    CCalendarToolBarWnd* m_toolBar = nullptr;
    CCalendarCaptionWnd* m_caption = nullptr;
    QRect m_grid;
    bool m_popup = false;
    QWidget* m_parent = nullptr;
    int m_controlId = 0;
    CalDate m_date;
    int m_hotDay = 0;
    int m_pressedDay = 0;
    int m_captionHeight = 0;
    std::vector<QRect> m_dayRects;
    int m_firstDayOfWeek = 1;
    CalDate m_min = kCalendarMin;
    CalDate m_max = kCalendarMax;
    bool m_multiSelect = false;
    std::vector<int> m_selectedDays;
    int m_rangeAnchor = -1;
    int m_rangeEnd = -1;
};
