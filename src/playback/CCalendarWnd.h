#pragma once
// The library's month calendar for picking the day to search: a caption strip with the month
// title and weekday names, the day grid, and a strip of year, month and today buttons. One day
// is selected at a time; a change is posted to the parent as WM_CALENDAR_DATE_CHANGED.
#include <QtCore/QDateTime>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <array>
#include <functional>

namespace quaylet {

class CCalendarCaptionWnd;
class CCalendarToolBarWnd;

// How the calendar beeps at a step it cannot take; tests count instead.
void SetCalendarBeep(std::function<void()> beep);
void CalendarBeep();

class CCalendarWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarWnd(QWidget* parent = nullptr, int controlId = 0);

    // Sizes the calendar from the default font and places it at (x, y).
    bool Create(int x, int y);
    void SetRange(const QDateTime& minimum, const QDateTime& maximum);
    // 0 when the date is invalid or outside the range; else selects it, posts the change, 1.
    int SetSelectedDate(const QDateTime& date);
    const QDateTime& GetSelectedDate() const { return m_selected; }
    // What a navigation button does (0 year back .. 4 year forward).
    void Navigate(int button);

    int FirstDay() const { return m_firstDay; }
    int ControlId() const { return m_controlId; }
    // The day under a point of the grid, 0 for none or a day outside the range.
    int DayAt(QPoint point) const;
    QRect DayRect(int day) const;
    CCalendarToolBarWnd* ToolBar() const { return m_toolBar; }
    CCalendarCaptionWnd* Caption() const { return m_caption; }
    // Where "today" leads; tests fix it.
    void SetNowFunction(std::function<QDateTime()> now) { m_now = std::move(now); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ComputeDayCells();
    void LayOutChildren();
    bool InRange(int day) const;

    int m_controlId;
    QDateTime m_selected;
    QDateTime m_minimum;
    QDateTime m_maximum;
    int m_firstDay = 1;
    std::array<QRect, 31> m_dayCells;
    int m_pressedDay = 0;
    int m_hoverDay = 0;
    QFont m_dayFont;
    int m_captionHeight = 0;
    CCalendarCaptionWnd* m_caption;
    CCalendarToolBarWnd* m_toolBar;
    std::function<QDateTime()> m_now;
};

}  // namespace quaylet
