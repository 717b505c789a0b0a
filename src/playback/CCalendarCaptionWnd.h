#pragma once
// The calendar's caption strip: the month title on a grey gradient and, below it, the weekday names.
#include <QtCore/QDate>
#include <QtWidgets/QWidget>

namespace quaylet {

// The grey of the calendar's strips: darker bands towards the bottom.
void PaintCalendarGradient(class QPainter& painter, const QRect& rect);

class CCalendarCaptionWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarCaptionWnd(QWidget* parent);
    void SetDate(const QDate& date, int firstDay);
    QString Title() const;
    QRect HeaderCell(int k) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDate m_date;
    int m_firstDay = 1;
};

}  // namespace quaylet
