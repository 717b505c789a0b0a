#pragma once
// The notification pop-up: slides up at the bottom right of the screen with a message, stays
// while the mouse rests on it, and slides down again by itself.
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <functional>

class CColorStatic;

// Where the pop-up stands while a part of it shows: right-aligned to the work area, its top
// `visibleHeight` pixels above the bottom of the whole screen.
QPoint DlgInfoPosition(const QRect& workArea, int screenHeight, QSize fullSize, int visibleHeight);

class CDlgInfo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHideCheckTimer = 100;
    static constexpr int kSlideUpTimer = 101;
    static constexpr int kSlideDownTimer = 102;
    // At most one repaint in this time: a flood of notices (hundreds a second) would otherwise have
    // the text laid out and drawn for each; the last notice of a burst is drawn when it ends.
    static constexpr int kRepaintMs = 100;

    explicit CDlgInfo(QWidget* parent = nullptr);

    // Shows a message; kind 0 is the notice every caller uses (the extra text is not shown).
    void ShowInfo(int kind, const QString& text, const QString& extra = QString());

    // One tick of a timer; the QTimers call it, tests call it directly.
    void OnTimer(int timerId);
    bool IsTimerRunning(int timerId) const;
    int TimerInterval(int timerId) const;
    int VisibleHeight() const { return m_visibleHeight; }
    QSize FullSize() const { return m_fullRect.size(); }
    const QString& Message() const { return m_message; }
    // Collapses the window and stops its slide, as its own close does; the next message raises
    // it again.
    void Collapse();

    // Whether the mouse pointer is over the window; replaced by tests.
    void SetCursorProbe(std::function<bool(const QRect& window)> probe) { m_cursorInside = std::move(probe); }
    // The screen the pop-up slides on; replaced by tests.
    void SetScreenGeometry(const QRect& workArea, int screenHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer& timer(int timerId);
    void startTimer(int timerId, int ms);
    void stopTimer(int timerId);
    bool cursorInside() const;
    QSize OuterSize() const;
    void moveToVisibleHeight();
    // update(), but at most once per kRepaintMs; one asked for meanwhile comes at its end.
    void Repaint();
    void OnRepaintPauseEnd();
    void OnSlideUp();
    void OnHideCheck();
    void OnSlideDown();

    QString m_message;
    QRect m_fullRect;
    int m_visibleHeight = 0;
    int m_kind = 0;
    QTimer m_hideCheck;
    QTimer m_slideUp;
    QTimer m_slideDown;
    QTimer m_repaintPause;
    bool m_repaintOwed = false;
    CColorStatic* m_messageField = nullptr;
    CColorStatic* m_secondField = nullptr;
    QRect m_workArea;
    int m_screenHeight = 0;
    std::function<bool(const QRect&)> m_cursorInside;
};
