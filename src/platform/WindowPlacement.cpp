#include "platform/WindowPlacement.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QWidget>

void CentreWindow(QWidget* window) {
    CentreWindowOver(window, window->parentWidget() ? window->parentWidget()->window() : nullptr);
}

void CentreWindowOver(QWidget* window, const QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(area.center());
    window->move(placed.topLeft());
}

QWidget* ShownMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
    return nullptr;
}

QRect InnerRectWithin(const QRect& workArea, const QMargins& frame) {
    const QRect inner = workArea.marginsRemoved(frame);
    return QRect(inner.topLeft(), inner.size().expandedTo(QSize(1, 1)));
}

namespace {

QRect WorkAreaOf(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

constexpr const char* kPlacedProperty = "vantrelWorkAreaRect";

void PlaceInWorkArea(QWidget* window) {
    const QRect area = WorkAreaOf(window);
    if (area.isEmpty()) return;
    // Before the window manager has framed the window its margins read 0.
    const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    const QRect inner = InnerRectWithin(area, frame);
    window->setGeometry(inner);
    window->setProperty(kPlacedProperty, inner);
}

// Takes the size again when the window shows (or comes back from maximised, minimised or full
// screen) once the frame has arrived, as long as the window still has the size it was given: a
// size the operator or the program chose since is left alone. The frame's size comes from the
// window manager some time after mapping, seconds later on a busy machine, and nothing tells the
// window when: it looks every 100 ms until the window has sat framed inside the work area for a
// second (the window manager may still move it once it has framed it), for 10 s at most (a desktop
// without frames never reports one).
class WorkAreaKeeper : public QObject {
public:
    explicit WorkAreaKeeper(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
        m_look.setInterval(kLookEveryMs);
        connect(&m_look, &QTimer::timeout, this, [this] { LookAgain(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowStateChange) return false;
        m_lookingFor.start();
        m_insideSince.invalidate();
        m_look.start();
        QTimer::singleShot(0, this, [this] { LookAgain(); });
        return false;
    }

private:
    static constexpr int kLookEveryMs = 100;
    static constexpr int kLongestFrameWaitMs = 10000;
    static constexpr int kSettledAfterMs = 1000;

    void LookAgain() {
        if (!m_window || !m_window->isVisible() || m_window->isMaximized() || m_window->isFullScreen() ||
            m_window->isMinimized() || m_lookingFor.elapsed() > kLongestFrameWaitMs) {
            m_look.stop();
            return;
        }
        const bool framed = m_window->frameGeometry() != m_window->geometry();
        if (framed && WorkAreaOf(m_window).contains(m_window->frameGeometry())) {
            if (!m_insideSince.isValid()) m_insideSince.start();
            if (m_insideSince.elapsed() >= kSettledAfterMs) m_look.stop();
            return;
        }
        m_insideSince.invalidate();
        PlaceAgainIfFramedOut();
    }

    void PlaceAgainIfFramedOut() {
        // The window manager may have moved it to make room for the frame; a new size was chosen.
        if (m_window->size() != m_window->property(kPlacedProperty).toRect().size()) return;
        if (!WorkAreaOf(m_window).contains(m_window->frameGeometry())) PlaceInWorkArea(m_window);
    }

    QPointer<QWidget> m_window;
    QTimer m_look;
    QElapsedTimer m_lookingFor;
    QElapsedTimer m_insideSince;
};

}  // namespace

void FillWorkArea(QWidget* window) {
    if (!window) return;
    PlaceInWorkArea(window);
    static const char* const kKept = "vantrelKeepsWorkArea";
    if (window->property(kKept).toBool()) return;
    window->setProperty(kKept, true);
    new WorkAreaKeeper(window);
}
