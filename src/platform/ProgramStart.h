#pragma once
// When this start of the program began. Files last written before it are an earlier run's: no
// recorder of this run writes them, so a repair or a clean-up may touch them. Each start sets it
// anew (a program closed and started again in one process, as the end-to-end tests do, is a new
// run); until the first, it is when the process began.
#include <QtCore/QDateTime>

void MarkProgramStart();
QDateTime ProgramStartTime();
