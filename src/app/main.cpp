// The Vantrel surveillance client.
#include "shell/ProgramMain.h"

int main(int argc, char* argv[]) { return ProgramMain(argc, argv); }
