#pragma once
// The real pointer of the X desktop the test runs on, moved and pressed through the window system
// (xdotool's XTEST input), so pointer grabs, drags and drops go the way an operator's mouse takes
// them. Synthesised Qt events skip the window system and cannot show a fault that lives there.
#include "common/WaitFor.h"

#include <QtCore/QPoint>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>

// Why the real pointer cannot be used here (not an X desktop, no xdotool); empty when it can.
inline QString DesktopPointerMissing() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("the test runs on the %1 platform, not on an X desktop").arg(QGuiApplication::platformName());
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return QStringLiteral("xdotool is missing");
    return {};
}

namespace desktop_pointer {

// Counts the button releases the window system delivers to the program's windows.
class ReleaseCounter : public QObject {
public:
    ReleaseCounter() { qApp->installEventFilter(this); }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType() && event->spontaneous()) ++releases;
        return false;
    }
};

// Runs xdotool while the UI thread goes on handling events; true when it ran to its end.
inline bool RunXdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(10000)) return false;
    if (!WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 60000)) {
        xdotool.kill();
        xdotool.waitForFinished(5000);
        return false;
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

inline QStringList MoveTo(QPoint at) {
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())};
}

}  // namespace desktop_pointer

// Presses the left button on one screen point, moves there in steps with it held, as a hand does,
// and lets go over the other; returns once the program has handled the release and the messages
// it posted. False when the pointer could not be driven or the release never arrived.
inline bool DesktopDrag(QPoint from, QPoint to) {
    using namespace desktop_pointer;
    ReleaseCounter counter;
    QStringList steps = MoveTo(from);
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        steps << MoveTo(from + (to - from) * step / kSteps) << QStringLiteral("sleep") << QStringLiteral("0.05");
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    if (!RunXdotool(steps)) return false;
    if (!WaitFor([&] { return counter.releases > 0; })) return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}
