#pragma once
// The configuration database after a change of UI language. Every row of the old database is
// carried over by its id: what the operator made (users, areas, devices, channels, maps, logs,
// the saved layout) and what they changed in the shipped rows (time schedules, alarm-linkage
// plans, tour groups, server settings). Only a shipped value the operator never changed takes
// the new language's words. The old database stays beside the new one under a dated name.
#include <QtCore/QString>

// Builds the database of `scriptPath` beside `path`, gives every table the rows of the same
// table in the database at `path` (a value still as `previousScriptPath` shipped it takes the
// new script's value; with no previous script every value is kept), keeps the old file under a
// dated name and only then puts the new one in its place. The connection to `path` must be closed.
// Returns the backup's path; empty (with the reason in *error) when any step failed: the old
// database then stays in place as it was. It is never replaced by one without its users, for
// an empty user list offers anyone at the screen the registration of a new administrator.
QString RebuildDatabaseInLanguage(const QString& path, const QString& scriptPath, const QString& previousScriptPath,
                                  const QString& firstLocalIPv4, QString* error);
