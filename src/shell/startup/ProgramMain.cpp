#include "shell/startup/ProgramMain.h"

#include "Style/SkinLook.h"
#include "platform/ProgramDir.h"
#include "platform/TerminationSignals.h"
#include "platform/Trace.h"
#include "shell/startup/DeviceSdk.h"
#include "shell/startup/LibraryDeviceSdk.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

void EndRunOnRequest(TerminationSignals& requests, CVantrelApp& app) {
    QObject::connect(&requests, &TerminationSignals::received, &requests, [&app] { app.EndWithoutAsking(); });
    QObject::connect(&requests, &TerminationSignals::sessionEnding, &requests, [&app] { app.EndWithoutAsking(); });
}

int ProgramMain(int argc, char* argv[], AppSeams seams) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    // The frame lives on in the tray when its window is hidden; only its close ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    ApplySkinLook(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                 QStringLiteral("Close the program after <ms> milliseconds."),
                                 QStringLiteral("ms"));
    parser.addOption(quitAfter);
    // The framework's own switches (automation, printing) only turn the splash off.
    parser.parse(app.arguments());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp();
    VTRACE("program folder %s", qPrintable(GetProgramDir()));

    // The real device libraries; tests that build the application in-process install a recorder.
    SetDeviceSdk(std::make_unique<LibraryDeviceSdk>());
    CVantrelApp vantrel(std::move(seams));

    // A signal or the session's end, like the timed close, ends the run at any point (the login
    // dialog included) in the shut-down order, without the exit question.
    TerminationSignals terminations;
    EndRunOnRequest(terminations, vantrel);
    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &app, [&vantrel] { vantrel.EndWithoutAsking(); });

    const int code = vantrel.InitInstance(app.arguments()) ? vantrel.RunMessageLoop()
                                                           : StartupExitCode(vantrel.LastStartupEnd());
    vantrel.ExitInstance();
    return code;
}
