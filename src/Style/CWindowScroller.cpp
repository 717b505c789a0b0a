/*
 * Turns pointer movement into camera commands through a small state: m_direction is where the
 * pointer lies, m_moving whether a movement is in progress. Mouse moves go to UpdateDirection,
 * which sets the cursor and, on a change, calls TurnToDirection to stop the camera and arm the
 * timer that fires SendMove. Commands fetch their channel through ReadyChannel at the moment of
 * sending. User input that closes the overlay leads to End, which m_ended lets run once, and
 * g_liveScroller tracks the overlay that is up.
 */
#include "Style/CWindowScroller.h"

#include "Style/PtzPanelSpeed.h"
#include "devices/CIDevice.h"
#include "devices/PtzCodes.h"
#include "platform/Messages.h"
#include "platform/Trace.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtWidgets/QApplication>
#include <cmath>
#include <cstdlib>

namespace {

// Also the offset from the window's corner to m_start, so the overlay sits around the point that
// directions are measured from.
constexpr int kDeadZone = 17;
constexpr int kPictureSize = 32;
// The centre of the diamond, so the pointer's position is the middle of the picture.
constexpr int kHotSpot = 15;
CWindowScroller* g_liveScroller = nullptr;

// The arrowheads around the centre of a 32 x 32 picture: up, down, left, right (11 wide, 6 high).
const std::array<QPolygon, 4>& Arrowheads() {
    static const std::array<QPolygon, 4> heads = {
        QPolygon({QPoint(15, 2), QPoint(20, 7), QPoint(10, 7)}),
        QPolygon({QPoint(15, 28), QPoint(20, 23), QPoint(10, 23)}),
        QPolygon({QPoint(2, 15), QPoint(7, 10), QPoint(7, 20)}),
        QPolygon({QPoint(28, 15), QPoint(23, 10), QPoint(23, 20)}),
    };
    return heads;
}

const QPolygon& Diamond() {
    static const QPolygon diamond({QPoint(15, 12), QPoint(18, 15), QPoint(15, 18), QPoint(12, 15)});
    return diamond;
}

// A picture of the diamond and the arrowheads chosen by mask (bit i: arrowhead i), in fill colour
// with an outline, the rest transparent.
QPixmap DrawJoystickPicture(unsigned arrowMask, const QColor& fill, const QColor& outline) {
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(outline);
    p.setBrush(fill);
    p.drawPolygon(Diamond());
    for (int i = 0; i < 4; ++i)
        if (arrowMask & (1u << i)) p.drawPolygon(Arrowheads()[i]);
    return picture;
}

}  // namespace

// Scaling dy by the aspect makes the borders between directions run parallel to the parent's
// diagonals. Example: over an 800 x 400 parent the aspect is 2, so dx = 50, dy = -30 compares 60
// with 50 and gives up, while dx = 70 gives right. A tie counts as vertical.
std::optional<int> ScrollerDirection(int dx, int dy, QSize client) {
    if (client.height() == 0) return std::nullopt;
    const float aspect = float(client.width()) / float(client.height());
    // Both distances must be below the limit: dx = 17 with dy = 0 is already right.
    if (std::abs(dx) < kDeadZone && std::abs(dy) < kDeadZone) return kScrollNone;
    const float h = std::fabs(float(dy) * aspect);
    if (h < float(std::abs(dx))) return dx < 0 ? kScrollLeft : kScrollRight;
    return dy <= 0 ? kScrollUp : kScrollDown;
}

unsigned CWindowScroller::DestroyedMessage() {
    // "RWM_OnDestroyWindowScroller{3B89C798-5382-4b00-8668-5EB1649C6294}", registered once.
    static const unsigned message = unsigned(QEvent::registerEventType());
    return message;
}

CWindowScroller* CWindowScroller::Live() { return g_liveScroller; }

CWindowScroller::CWindowScroller(QWidget* parent, const QPoint& start, SteeredChannel channel)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_start(parent ? parent->mapToGlobal(start) : start), m_parent(parent), m_channel(std::move(channel)) {
    m_turnTimer.setSingleShot(true);
    connect(&m_turnTimer, &QTimer::timeout, this, &CWindowScroller::SendMove);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);  // the direction follows the pointer with no button held
    setGeometry(m_start.x() - kDeadZone, m_start.y() - kDeadZone, kSize, kSize);
    setMask(QRegion(0, 0, kSize, kSize, QRegion::Ellipse));
    // Neutral, up, down, left, right: the diamond with all four or one arrowhead.
    const unsigned masks[5] = {0xF, 0x1, 0x2, 0x4, 0x8};
    for (int i = 0; i < 5; ++i) m_cursors[i] = QCursor(DrawJoystickPicture(masks[i], Qt::black, Qt::white), kHotSpot, kHotSpot);
    m_icon = DrawJoystickPicture(0xF, QColor(128, 128, 128), QColor(128, 128, 128));
    // The earlier overlay gives up its mouse and keyboard grabs and clears g_liveScroller before
    // this one takes them over.
    if (g_liveScroller) g_liveScroller->End();
    show();
    if (parent) parent->setFocus();
    // The grab follows show() because Qt lets a widget grab the mouse only while it is visible.
    grabMouse();
    grabKeyboard();
    g_liveScroller = this;
    qApp->installEventFilter(this);
    // Sets the cursor and direction from where the pointer already is, without waiting for the
    // first move.
    UpdateDirection(QCursor::pos());
}

CWindowScroller::~CWindowScroller() {
    if (!m_ended) End();
}

CWindowScroller::SteeredChannel CWindowScroller::WhileLive(CIDevice* channel) {
    return [channel]() -> CIDevice* {
        return channel && channel->IsConnected() && channel->IsLiveViewOn() ? channel : nullptr;
    };
}

CIDevice* CWindowScroller::ReadyChannel() const { return m_channel ? m_channel() : nullptr; }

void CWindowScroller::Stop() {
    // Whatever was about to start stays unsent: no movement may follow a stop.
    m_turnTimer.stop();
    if (CIDevice* channel = ReadyChannel()) channel->PTZCommand(0, 0, 0);
}

void CWindowScroller::SendMove() {
    // State is read when the timer fires, so the command carries the latest direction.
    if (!m_moving || m_direction == kScrollNone) return;
    if (CIDevice* channel = ReadyChannel()) channel->PTZCommand(m_direction, PtzPanelSpeed(), kPtzStartAction);
}

void CWindowScroller::UpdateDirection(const QPoint& pointer) {
    const QSize client = m_parent ? m_parent->size() : QSize(1, 1);
    const std::optional<int> next = ScrollerDirection(pointer.x() - m_start.x(), pointer.y() - m_start.y(), client);
    if (!next) return;
    setCursor(m_cursors[*next]);
    // Moving within the same direction neither repeats a command nor restarts the turn delay.
    if (*next == m_direction) return;
    VTRACE("change from %d to %d ", m_direction, *next);
    m_direction = *next;
    TurnToDirection();
}

// Turning from up to right while moving sends a stop, then right after the delay. A further turn
// within the delay cancels the pending start through Stop and begins the wait again.
void CWindowScroller::TurnToDirection() {
    if (!m_moving) return;
    Stop();
    if (m_direction != kScrollNone && ReadyChannel()) m_turnTimer.start(kTurnDelayMs);
}

void CWindowScroller::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return End();
    if (m_moving) {
        m_moving = false;
        Stop();
    } else if (CIDevice* channel = ReadyChannel()) {
        // A press at the centre sends direction 0 and still sets m_moving, so dragging outwards
        // afterwards starts the camera through TurnToDirection. With no ready channel m_moving
        // stays false and the press has no effect.
        channel->PTZCommand(m_direction, PtzPanelSpeed(), kPtzStartAction);
        m_moving = true;
    }
}

void CWindowScroller::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_moving) return;
    m_moving = false;
    Stop();
}

void CWindowScroller::mouseMoveEvent(QMouseEvent* event) {
    // Global coordinates are needed because m_start is a screen position.
    const QPoint pointer = event->globalPosition().toPoint();
    if (m_parent && !QRect(m_parent->mapToGlobal(QPoint(0, 0)), m_parent->size()).contains(pointer)) return End();
    UpdateDirection(pointer);
}

bool CWindowScroller::eventFilter(QObject*, QEvent* event) {
    // The filter is installed on the application, so it sees events meant for other objects too.
    if (m_ended) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        End();
        return false;
    case QEvent::Wheel:
        End();
        return true;  // the wheel turn is not delivered
    case QEvent::ApplicationDeactivate:
        End();
        return false;
    default:
        return false;
    }
}

void CWindowScroller::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawEllipse(QRect(QPoint(1, 1), QPoint(33, 33)));
    p.drawPixmap(1, 1, m_icon);
}

void CWindowScroller::End() {
    if (m_ended) return;
    // Set before the calls below, so that an event they cause cannot enter End a second time.
    m_ended = true;
    qApp->removeEventFilter(this);
    releaseKeyboard();
    releaseMouse();
    if (g_liveScroller == this) g_liveScroller = nullptr;
    if (m_parent) PostMsg(m_parent, DestroyedMessage(), 0, 0);
    hide();
    // The window is gone: stop the camera, then what a change to no direction does while moving.
    Stop();
    // m_moving is cleared after TurnToDirection, which returns early without it. With no direction
    // set, that call sends a further stop and starts no timer.
    m_direction = kScrollNone;
    TurnToDirection();
    m_moving = false;
    // Deletion waits for the event loop, because End can be running inside one of this object's
    // own event handlers.
    deleteLater();
}
