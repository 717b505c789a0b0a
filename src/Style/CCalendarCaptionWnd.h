#pragma once
// The calendar's top strip: the shown month and year over the weekday names. In multi-select
// mode a click on a weekday name selects (or with Ctrl adds) all days of that weekday.
#include "Style/CalendarDates.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <array>

class CCalendarWnd;

// The title of a month: "<year><10263><month><10264>", or "<month name>, <year>" under UI
// languages 1 and 3.
QString CalendarTitle(int year, int month, int uiLanguage);

class CCalendarCaptionWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarCaptionWnd(CCalendarWnd* calendar);

    void SetMultiSelect(bool multi) { m_multiSelect = multi; }
    void SetDate(const CalDate& date);
    // Column 1..7 under a point, 0 for none (only in multi-select mode).
    int HitColumn(const QPoint& point) const;
    QRect ColumnRect(int column) const { return m_columns[column - 1]; }
    // The weekday name a column shows.
    QString ColumnName(int column) const;
    // The font of the weekday names: the strip's own, or smaller where a language's names would
    // run into each other; one size for all seven.
    QFont ColumnFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RepaintColumn(int column);

    bool m_multiSelect = false;
    CCalendarWnd* m_calendar;
    int m_hot = 0;
    int m_pressed = 0;
    std::array<QRect, 7> m_columns{};
    CalDate m_date;
};
