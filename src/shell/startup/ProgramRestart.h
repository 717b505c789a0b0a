#pragma once
// Starting the program again after a password or language change: the same program, from its
// own folder, with the arguments this run was given, so a run started with options (a desktop
// script's, a test's) goes on with them.

// Starts the new process; false when it could not be started.
bool StartThisProgramAgain();
