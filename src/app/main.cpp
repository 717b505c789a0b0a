// The Vantrel surveillance client.
#include "platform/WholeSanitizerReport.h"
#include "shell/startup/ProgramMain.h"

int main(int argc, char* argv[]) { return ProgramMain(argc, argv); }
