#include "platform/WindowPlacement.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

void CentreWindow(QWidget* window) {
    QRect area;
    if (const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty()) return;
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(area.center());
    window->move(placed.topLeft());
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

void PlaceInWorkArea(QWidget* window) {
    const QRect area = WorkAreaOf(window);
    if (area.isEmpty()) return;
    // Before the window manager has framed the window its margins read 0.
    const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    window->setGeometry(InnerRectWithin(area, frame));
}

// Takes the size again each time the window is shown, once the frame has arrived.
class WorkAreaKeeper : public QObject {
public:
    explicit WorkAreaKeeper(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        // Shown, or restored from maximised, minimised or full screen.
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowStateChange) return false;
        // The frame's size comes from the window manager some time after mapping.
        for (int delay : {0, 100, 400}) {
            QTimer::singleShot(delay, this, [this] {
                if (m_window && m_window->isVisible() && !m_window->isMaximized() && !m_window->isFullScreen() &&
                    !m_window->isMinimized() && !WorkAreaOf(m_window).contains(m_window->frameGeometry()))
                    PlaceInWorkArea(m_window);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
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
