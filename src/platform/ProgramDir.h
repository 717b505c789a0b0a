#pragma once
#include <QtCore/QString>

// The folder of the running program, or $VANTREL_HOME when set; always ends in "/".
// Everything that ships or is kept "beside the program" lives here.
QString GetProgramDir();

// Tests and tools may point the program folder elsewhere for the rest of the run.
void SetProgramDirOverride(const QString& dir);
