// The program exactly as built, except that its login (or first-user) dialog is answered: for the
// end-to-end tests that need a logged-in program in a process of its own, to send it signals.
#include "foundation/MyMessageBox.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/startup/ProgramMain.h"

int main(int argc, char* argv[]) {
    const auto logIn = [] {
        LoggedInUser& user = CurrentUser();
        user.name = QStringLiteral("admin");
        user.userId = 1;
        user.userLevel = 1;
        user.userRight = 0x7FFF;
        return IDOK;
    };
    AppSeams seams;
    seams.runLogin = logIn;
    seams.runRegister = logIn;
    return ProgramMain(argc, argv, std::move(seams));
}
