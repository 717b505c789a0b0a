// Rings one alarm sound file through the program's own player for a moment, then ends as the
// program ends: for the test that the exit never waits on what the file turned out to be.
#include "shell/alarms/QtAlarmSoundPlayer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        QtAlarmSoundPlayer player([](const QString& file, const QString& why) {
            std::fprintf(stderr, "not played: %s (%s)\n", qUtf8Printable(file), qUtf8Printable(why));
        });
        player.Play(argv[1]);
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
        app.exec();
        player.Stop();
    }
    return 0;
}
