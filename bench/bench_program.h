#pragma once
// The program started inside a benchmark as the operator "admin" (user 1, every right) logs in:
// the live tree registers only what the logged-in user may see, so a start without a user
// would load an empty registry. Each run starts in a program folder of its own, whose instance
// lock keeps runs apart.
#include "shell/dialogs/LoginSession.h"
#include "shell/startup/CVantrelApp.h"

inline void LogInAsBenchAdministrator() {
    CurrentUser().name = QStringLiteral("admin");
    CurrentUser().userId = 1;
    CurrentUser().userLevel = 1;
    CurrentUser().userRight = 0x7FFF;
}

inline AppSeams BenchAppSeams() {
    AppSeams seams;
    seams.runLogin = [] {
        LogInAsBenchAdministrator();
        return 1;
    };
    seams.runRegister = seams.runLogin;
    return seams;
}
