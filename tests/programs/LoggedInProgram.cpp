// The program exactly as built, except that its login (or first-user) dialog is answered: for the
// end-to-end tests that need a logged-in program in a process of its own, to send it signals.
// With VANTREL_ANSWER_FIRST_MESSAGE set, the first message box (a start-up notice) is answered
// with OK and its text traced; every later box shows as built, so one that comes blocks the run.
#include "foundation/MyMessageBox.h"
#include "platform/WholeSanitizerReport.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/startup/ProgramMain.h"

#include <cstdio>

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
    if (!qEnvironmentVariableIsEmpty("VANTREL_ANSWER_FIRST_MESSAGE"))
        MyMessageBox::SetAnswerFunction([](const QString& message, const QString&, unsigned) {
            std::fprintf(stderr, "answered message box: %s\n", qUtf8Printable(message));
            MyMessageBox::SetAnswerFunction({});
            return IDOK;
        });
    return ProgramMain(argc, argv, std::move(seams));
}
