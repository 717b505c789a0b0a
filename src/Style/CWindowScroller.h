#pragma once
// A small round overlay that turns the mouse into a pan-tilt joystick for one channel. While it
// is up it holds the mouse and the keyboard: the pointer's place relative to the overlay's centre
// picks a direction (shown by the pointer's shape); holding the left button moves the camera that
// way, and crossing into another direction while held turns it (stop, then the new direction
// 200 ms later). A key, the wheel (swallowed), another mouse button, leaving the parent window or
// the application losing activation ends it: the camera is stopped, the parent is posted the
// registered message DestroyedMessage() (wParam 0, lParam 0), and the overlay deletes itself.
// Creators keep no ownership.
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <array>
#include <functional>
#include <optional>

class CIDevice;

enum ScrollerDirectionCode { kScrollNone = 0, kScrollUp = 1, kScrollDown = 2, kScrollLeft = 3, kScrollRight = 4 };

// The direction of a pointer dx, dy from the centre over a parent of that client size: none
// inside the dead zone of 17 pixels, else horizontal when |dy| scaled by the parent's aspect is
// below |dx|. Empty (keep the current direction) for a parent of height 0.
std::optional<int> ScrollerDirection(int dx, int dy, QSize parentClient);

class CWindowScroller : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 36;
    static constexpr int kTurnDelayMs = 200;

    // The message number of "RWM_OnDestroyWindowScroller{3B89C798-5382-4b00-8668-5EB1649C6294}".
    static unsigned DestroyedMessage();
    // The overlay that is up, if any (at most one at a time).
    static CWindowScroller* Live();

    // The channel to steer now; null while there is none that may be steered. Asked at every
    // command, so a channel that went meanwhile is never reached.
    using SteeredChannel = std::function<CIDevice*()>;
    // A channel object the creator keeps alive, steered while its own view shows it live.
    static SteeredChannel WhileLive(CIDevice* channel);

    // start: the centre, in the parent's client coordinates. channel may be empty.
    CWindowScroller(QWidget* parent, const QPoint& start, SteeredChannel channel);
    ~CWindowScroller() override;

    int Direction() const { return m_direction; }
    bool IsMoving() const { return m_moving; }
    bool IsEnded() const { return m_ended; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateDirection(const QPoint& globalPointer);
    void TurnToDirection();
    void SendMove();
    void Stop();
    CIDevice* ReadyChannel() const;
    void End();

    QPoint m_start;  // screen coordinates
    QWidget* m_parent;
    SteeredChannel m_channel;
    std::array<QCursor, 5> m_cursors;
    QPixmap m_icon;
    bool m_moving = false;
    int m_direction = kScrollNone;
    bool m_ended = false;
    QTimer m_turnTimer;
};
