#pragma once
// Building the configuration database "SysConfig.mdb" from the script of the UI language
// and opening it at start-up.
#include <QtCore/QString>

class Database;

// "SysConfig_CHS.sql" ... "SysConfig_FA.sql" for the UI language indexes 0 to 14;
// empty for any other index.
QString SysConfigScriptName(int languageIndex);

// The database file beside the program.
QString ConfigDatabasePath();

// Creates an empty database file that only its owner may read (mode 0600). Fails, with
// the reason reported, when the file exists or cannot be made.
bool CreateDatabase(const QString& path);

// Gives the 15 alarm-linkage plans the program's alarm sound. Every row is tried even after
// one fails; returns 1 when all 15 took it, else 0.
int SeedTriggerSounds(Database& db);

// Inserts the HTTP server's settings row (off, port 80, the program's own web folder); false
// (reported) when the row could not be written.
bool SeedHttpSvrRow(Database& db, const QString& firstLocalIPv4);

enum class ConfigDbBuild { Existing, Created, CreateFailed, ScriptFailed };

// Builds the database at `path` when it is missing: create, run the script, seed, all in
// a temporary file that is renamed into place only when the script ran to its end and both
// seeds took. A failed build (ScriptFailed for the script or a seed) leaves no file behind.
// A file at `path` that holds no configuration (empty, or a database without tables) is first set
// aside under a dated name (mode 0600), which setAside (when given) receives.
ConfigDbBuild BuildConfigDatabase(const QString& path, const QString& scriptPath, const QString& firstLocalIPv4,
                                  QString* setAside = nullptr);

// The start-up step: builds the database beside the program from the language's script
// when it is missing. CreateFailed and ScriptFailed mean the program must end.
ConfigDbBuild EnsureConfigDatabase(int languageIndex, const QString& firstLocalIPv4, QString* setAside = nullptr);

// Opens the shared connection on the database beside the program. False (reported)
// means the program must end: it cannot run without its configuration.
bool OpenConfigDatabase();

// Deletes the database file with its WAL side files (after a change of UI language).
bool RemoveConfigDatabase(const QString& path);
