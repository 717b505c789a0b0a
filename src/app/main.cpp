// The Vantrel surveillance client.
#include "platform/ProgramDir.h"
#include "platform/Trace.h"
#include "shell/CVantrelApp.h"
#include "shell/LibraryDeviceSdk.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <csignal>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onTerminateSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop the normal way, so shut-down runs in order.
void quitOnSignals(QApplication& app) {
    if (::pipe(g_signalPipe) != 0) return;
    std::signal(SIGTERM, onTerminateSignal);
    std::signal(SIGINT, onTerminateSignal);
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [] {
        char c;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(g_signalPipe[0], &set);
        timeval tv{0, 0};
        if (::select(g_signalPipe[0] + 1, &set, nullptr, nullptr, &tv) > 0 &&
            ::read(g_signalPipe[0], &c, 1) == 1)
            QCoreApplication::quit();
    });
    timer->start(100);
}
}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    // The frame lives on in the tray when its window is hidden; only its close ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                 QStringLiteral("Close the program after <ms> milliseconds."),
                                 QStringLiteral("ms"));
    parser.addOption(quitAfter);
    // The framework's own switches (automation, printing) only turn the splash off.
    parser.parse(app.arguments());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();

    quitOnSignals(app);
    VTRACE("program folder %s", qPrintable(GetProgramDir()));

    // The real device libraries; tests that build the application install a recorder instead.
    SetDeviceSdk(std::make_unique<LibraryDeviceSdk>());
    CVantrelApp vantrel;
    int code = 0;
    if (vantrel.InitInstance(app.arguments())) {
        if (parser.isSet(quitAfter))
            QTimer::singleShot(parser.value(quitAfter).toInt(), &app, &QCoreApplication::quit);
        code = vantrel.RunMessageLoop();
    }
    vantrel.ExitInstance();
    return code;
}
