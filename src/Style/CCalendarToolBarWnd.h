#pragma once
// The calendar's bottom strip: previous year, previous month, today, next month, next year. The
// four arrows repeat while held: every 300 ms for eleven steps, then every 100 ms, and once more
// when released over the button; today never repeats.
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <array>

class CCalendarWnd;

class CCalendarToolBarWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstInterval = 300;
    static constexpr int kFastInterval = 100;
    static constexpr int kFirstStageSteps = 11;

    explicit CCalendarToolBarWnd(CCalendarWnd* calendar);

    // Loads the arrow images (bitmap 178); false when they are missing.
    bool Create();
    int StripHeight() const { return m_stripHeight; }
    void SetColors(const QColor& highlight3d, const QColor& shadow3d, const QColor& text);
    QRect ButtonRect(int button) const { return m_buttons[button]; }
    // The tooltip of a button (none for today).
    QString ButtonTip(int button) const;

    // One tick of the repeat timer (public so a test can drive the timing).
    void OnRepeatTimer();
    bool IsRepeating() const { return m_timer.isActive(); }
    int RepeatInterval() const { return m_timer.interval(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int HitButton(const QPoint& point) const;
    void RepaintButton(int button);

    QColor m_highlight3d, m_shadow3d, m_text;
    QString m_todayCaption;
    QImage m_images;
    QSize m_imageSize;
    CCalendarWnd* m_calendar;
    std::array<QRect, 5> m_buttons{};
    int m_hot = -1;
    int m_pressed = -1;
    int m_buttonHeight = 0;
    int m_stripHeight = 0;
    QTimer m_timer;
    bool m_firstStage = false;
    int m_repeatCount = 0;
};
