// The Vantrel surveillance client.
#include "shell/startup/ProgramMain.h"

int main(int argc, char* argv[]) { return ProgramMain(argc, argv); }
