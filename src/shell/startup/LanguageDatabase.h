#pragma once
// The configuration database after a change of UI language. The new language's script brings
// its shipped rows (tour groups, time schedules, alarm-linkage plans, server settings) in the new
// words; everything the operator made (users, areas, devices, channels, maps, logs ...) is
// carried over from the old database, which stays beside it under a dated name.
#include <QtCore/QString>

// Builds the database of `scriptPath` beside `path`, fills every table the script left empty
// with the rows of the same table in the database at `path`, keeps the old file under a dated
// name and only then puts the new one in its place. The connection to `path` must be closed.
// Returns the backup's path; empty (with the reason in *error) when any step failed: the old
// database then stays in place as it was. It is never replaced by one without its users, for
// an empty user list offers anyone at the screen the registration of a new administrator.
QString RebuildDatabaseInLanguage(const QString& path, const QString& scriptPath, const QString& firstLocalIPv4,
                                  QString* error);
