/*
 * Creates a unique test folder and, for TempProgramDir, overrides the program folder until just
 * before its removal.
 */
#include "common/TempDir.h"

#include "platform/ProgramDir.h"

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/vantrel-test-XXXXXX")) {}

QString TempDir::path() const { return m_dir.path() + '/'; }

TempProgramDir::TempProgramDir() { SetProgramDirOverride(path()); }
TempProgramDir::~TempProgramDir() { SetProgramDirOverride(QString()); }
