#pragma once
// The configuration backup and its restore. A backup stages copies of the settings file, the
// database and the e-map pictures in a private folder named "SystempConfig" and packs it into one
// archive. A restore checks an archive completely, unpacks it beside the program's files and puts
// the unpacked folder in place as "SystempConfig" in the program folder, where the next start
// applies it. Nothing here shows a window: the configuration section does.
#include "sdk/kaspo/Kaspo.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class Database;

namespace configbackup {

inline constexpr char kStagingName[] = "SystempConfig";

// What staging did not manage: files that could not be copied (the backup goes on without them)
// and the database's error when the map list could not be read.
struct StageReport {
    QStringList failedCopies;
    QString mapListError;
};

// Fills stagingFolder (which exists) from the program folder and the open database.
StageReport StageConfiguration(const QString& programDir, Database& database, const QString& stagingFolder);

// A consistent copy of the open database, taken through its own connection so that pages still in
// the write-ahead log are included. The target is replaced, and readable by its owner only.
bool CopyDatabase(Database& database, const QString& targetPath, QString* error);

// The entries a configuration archive may hold, and the most bytes each may unpack to.
bool IsRestoreEntry(const QString& name);
quint64 RestoreEntryLimit(const QString& name);

// Checks the archive (its database entry begins as an SQLite file, and everything it unpacks to
// fits in the program folder's file system above keepFreeBytes, the room the record disks keep
// free), unpacks it into a temporary folder inside the program folder, checks the
// database (IsConfigurationDatabase) and the settings,
// both of which a backup always holds (map pictures only when there are maps), then puts the folder in place as the waiting "SystempConfig" (an older waiting one is
// replaced only at that moment). On any failure the program folder is as it was and *why says why.
// settingsCheck judges the unpacked settings file (IsSettingsFile when empty).
// refusal, when given, receives which side refused: the archive, or the program folder.
using SettingsCheck = std::function<bool(const QString& path, QString* why)>;
enum class RestoreRefusal { None, NotAUsableBackup, FolderRefused };
bool RestoreConfiguration(const QString& archivePath, const QString& programDir, const kaspo::Progress& progress,
                          QString* why, const SettingsCheck& settingsCheck = {}, RestoreRefusal* refusal = nullptr,
                          quint64 keepFreeBytes = 0);

// The checks of an unpacked database and settings file. A configuration database opens as SQLite,
// passes quick_check and holds every table and column of the program's schema.
bool IsConfigurationDatabase(const QString& path, QString* why);
bool IsSettingsFile(const QString& path, QString* why);

// The entry itself is a regular file: not a link (to whatever it names), a folder or a device.
bool IsRegularFile(const QString& path);

}  // namespace configbackup
