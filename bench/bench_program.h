#pragma once
// The program started inside a benchmark as the operator "admin" (user 1, every right) logs in:
// the live tree registers only what the logged-in user may see, so a start without a user
// would load an empty registry. The instance name is the run's own, so runs never meet.
#include "shell/dialogs/LoginSession.h"
#include "shell/startup/CVantrelApp.h"

#include <QtCore/QUuid>

inline void LogInAsBenchAdministrator() {
    CurrentUser().name = QStringLiteral("admin");
    CurrentUser().userId = 1;
    CurrentUser().userLevel = 1;
    CurrentUser().userRight = 0x7FFF;
}

inline AppSeams BenchAppSeams() {
    AppSeams seams;
    seams.instanceName = QStringLiteral("VantrelBench-") + QUuid::createUuid().toString(QUuid::Id128);
    seams.runLogin = [] {
        LogInAsBenchAdministrator();
        return 1;
    };
    seams.runRegister = seams.runLogin;
    return seams;
}
