#pragma once
// The whole run of the program as main() does it: the application, the command line, the skin's
// look, the signals that end the run, start-up, the message loop and shut-down. A test program
// that must run in its own process passes its own seams (a login answered for it); everything
// else is the program's own wiring.
#include "shell/startup/CVantrelApp.h"

int ProgramMain(int argc, char* argv[], AppSeams seams = AppSeams());

class TerminationSignals;

// Every request from outside to end the run (SIGTERM, SIGINT, SIGHUP, the session's end) ends it as
// the timed close does: without the exit question, in the shut-down order, whatever is open.
void EndRunOnRequest(TerminationSignals& requests, CVantrelApp& app);
