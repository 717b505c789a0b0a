#pragma once
// The calendar's navigation strip: year back, month back, today, month forward, year forward.
// A held arrow repeats its step, slowly for ten ticks, then fast.
#include "playback/PlaybackCalendarLogic.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <array>
#include <functional>

namespace quaylet {

class CCalendarWnd;

// Bitmap 190 and cursors 191 (pointing hand) and 192 (pressing hand), built into the library.
QImage CalendarArrowStrip();
QCursor CalendarCursor(int id);

class CCalendarToolBarWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarToolBarWnd(CCalendarWnd* calendar);

    int StripHeight() const { return m_stripHeight; }
    QRect ButtonRect(int index) const { return m_buttons[size_t(index)]; }
    int ButtonAt(QPoint point) const;
    // Places the five buttons in the strip's current size.
    void LayOutButtons();

    // The auto-repeat timer; tests replace it and tick by hand.
    struct RepeatTimer {
        std::function<void(int ms)> start;
        std::function<void()> stop;
    };
    void SetRepeatTimer(RepeatTimer timer) { m_timer = std::move(timer); }
    void OnRepeatTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CCalendarWnd* m_calendar;
    QImage m_arrows;
    std::array<QRect, 5> m_buttons;
    int m_pressed = -1;
    int m_hover = -1;
    int m_buttonHeight = 0;
    int m_stripHeight = 0;
    CalendarRepeat m_repeat;
    QTimer m_qtimer;
    RepeatTimer m_timer;
};

}  // namespace quaylet
