#pragma once
// The whole run of the program as main() does it: the application, the command line, the skin's
// look, the signals that end the run, start-up, the message loop and shut-down. A test program
// that must run in its own process passes its own seams (a login answered for it); everything
// else is the program's own wiring.
#include "shell/startup/CVantrelApp.h"

int ProgramMain(int argc, char* argv[], AppSeams seams = AppSeams());
