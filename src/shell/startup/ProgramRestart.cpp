/*
 * Launches a detached copy of the running executable, dropping argument 0 because startDetached()
 * takes the program path separately.
 */
#include "shell/startup/ProgramRestart.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

bool StartThisProgramAgain() {
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments,
                                   QCoreApplication::applicationDirPath());
}
