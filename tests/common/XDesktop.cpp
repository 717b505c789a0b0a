#include "common/XDesktop.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <optional>

#include "common/WaitFor.h"

namespace XDesktop {
namespace {

constexpr int kCommandLimitMs = 10000;

// The tool's output, or a failure and nothing when it did not run to a good end.
std::optional<QByteArray> Run(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (tool.waitForFinished(kCommandLimitMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return tool.readAllStandardOutput();
    tool.kill();
    tool.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << " failed: "
                  << tool.readAllStandardError().toStdString();
    return std::nullopt;
}

bool Xdotool(const QStringList& arguments) { return Run(QStringLiteral("xdotool"), arguments).has_value(); }

// A "Name:  number" line of xwininfo's report.
int ReportedNumber(const QByteArray& report, const char* name) {
    const QRegularExpression line(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(report)).captured(1).toInt();
}

}  // namespace

QString WhyUnavailable() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("the tests run on the %1 platform, not on an X server").arg(QGuiApplication::platformName());
    for (const char* tool : {"xdotool", "xwininfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    return {};
}

bool MoveTo(QPoint global) {
    // (xdotool's own --sync waits for good when the pointer is there already.)
    if (QCursor::pos() == global) return true;
    if (!Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())})) return false;
    if (WaitFor([&] { return QCursor::pos() == global; }, kCommandLimitMs)) return true;
    ADD_FAILURE() << "the pointer did not get to " << global.x() << "," << global.y();
    return false;
}

bool GlideTo(QPoint global, int steps) {
    const QPoint start = QCursor::pos();
    for (int step = 1; step <= steps; ++step)
        if (!MoveTo(start + (global - start) * step / steps)) return false;
    return true;
}

bool Press() { return Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}); }

bool Release() { return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); }

namespace {
bool ProgramHoldsLeftButton() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }
}  // namespace

bool Drag(QPoint from, QPoint to) {
    if (!MoveTo(from) || !Press()) return false;
    // A hand pauses that long: a move in the same instant as the press starts no drag.
    if (!WaitFor(ProgramHoldsLeftButton, kCommandLimitMs)) {
        ADD_FAILURE() << "the program did not get the press";
        Release();
        return false;
    }
    if (!GlideTo(to) || !Release()) return false;
    if (!WaitFor([] { return !ProgramHoldsLeftButton(); }, kCommandLimitMs)) {
        ADD_FAILURE() << "the program did not get the release";
        return false;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

bool ClickAt(QPoint global) {
    if (!MoveTo(global)) return false;
    // The program keeps handling its events meanwhile, as under a hand: the window manager's
    // raise on a click waits for the program's answer to its focus request.
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    if (WaitFor([&] { return tool.state() == QProcess::NotRunning; }, kCommandLimitMs) && tool.exitCode() == 0)
        return true;
    ADD_FAILURE() << "xdotool click failed at " << global.x() << "," << global.y();
    return false;
}

QRect ShownGeometry(const QWidget* window) {
    const std::optional<QByteArray> report = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!report) return {};
    return QRect(ReportedNumber(*report, "Absolute upper-left X"), ReportedNumber(*report, "Absolute upper-left Y"),
                 ReportedNumber(*report, "Width"), ReportedNumber(*report, "Height"));
}

bool Minimise(const QWidget* window) {
    return Xdotool({QStringLiteral("windowminimize"), QString::number(window->winId())});
}

bool Activate(const QWidget* window) {
    return Xdotool({QStringLiteral("windowactivate"), QString::number(window->winId())});
}

bool Close(const QWidget* window) {
    // The window manager's own key for the close box of the active window's title bar.
    return Activate(window) && WaitFor([window] { return window->isActiveWindow(); }, kCommandLimitMs) &&
           Xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
}

bool IsAbove(const QWidget* upper, const QWidget* lower) {
    // The window manager's list of its windows, bottom first.
    QProcess tool;
    tool.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!tool.waitForFinished(kCommandLimitMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    const QString listing = QString::fromLatin1(tool.readAllStandardOutput());
    const QStringList ids = listing.mid(listing.indexOf(u'#') + 1).split(u',', Qt::SkipEmptyParts);
    auto place = [&](const QWidget* window) {
        for (int i = 0; i < ids.size(); ++i)
            if (ids[i].trimmed().toULongLong(nullptr, 16) == window->winId()) return i;
        return -1;
    };
    const int upperPlace = place(upper), lowerPlace = place(lower);
    return upperPlace >= 0 && lowerPlace >= 0 && upperPlace > lowerPlace;
}

}  // namespace XDesktop
