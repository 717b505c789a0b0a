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

// What one archive may carry. The backup checks them before it writes anything and the restore
// refuses an archive beyond them, so every backup the program writes is one it restores.
inline constexpr quint64 kMaxDatabaseBytes = quint64(4) << 30;
inline constexpr quint64 kMaxSettingsBytes = quint64(16) << 20;
inline constexpr quint64 kMaxMapPictureBytes = quint64(64) << 20;  // larger pictures are never loaded
inline constexpr int kMaxMaps = 1000;                                // the rows MapMng may bring
inline constexpr int kMaxArchiveEntries = kMaxMaps + 4;              // the folder, Map/, settings, database
inline constexpr quint64 kMaxArchiveBytes = quint64(6) << 30;

// Why a backup was not written, as a UI text (its %1, %2 ... from args); textId 0 with a failure
// means no more can be said than that it failed.
struct BackupRefusal {
    int textId = 0;
    QStringList args;
    QString detail;  // for the trace
};

// The checks a backup makes before it writes: at most kMaxMaps maps, every map picture a regular
// file directly in the map folder within kMaxMapPictureBytes (a missing one is left out, as
// always), the settings and database within their bounds. True when all pass. A map list the
// database cannot give is passed over (*mapListError says why) as the staging passes over it.
bool CheckBackupCarries(const QString& programDir, Database& database, BackupRefusal* refusal,
                        QString* mapListError = nullptr);

// The whole backup: the checks above, then the copies staged in a folder beside the archive (its
// path kept in the program folder until the work ends, so that a start after a kill removes it),
// the database taken as ImportConfigurationDatabase takes it on a restore (built from
// scriptPath), packed, flushed to the disk, read back and only then renamed to archivePath. Runs
// on any thread; progress may cancel. On failure no archive is named and *refusal says why (a full
// disk as one).
bool BackupConfiguration(const QString& programDir, Database& database, const QString& archivePath,
                         const QString& scriptPath, const kaspo::Progress& progress, BackupRefusal* refusal);

// What a backup or restore that was killed midway left: the backup's folder beside its archive and
// the restore's unpacking folder in the program folder. Run at start, before anything is staged.
void RemoveLeftoverWork(const QString& programDir);

// What staging did not manage: files that could not be copied (the backup goes on without them)
// and the database's error when the map list could not be read.
struct StageReport {
    QStringList failedCopies;
    QString mapListError;
};

// Fills stagingFolder (which exists) from the program folder and the open database: every part, or
// all but the database (which the backup stages as a restore takes it).
enum class StagedParts { All, SettingsAndMaps };
StageReport StageConfiguration(const QString& programDir, Database& database, const QString& stagingFolder,
                               StagedParts parts = StagedParts::All);

// Flushes a file (flags O_RDONLY) or a folder's names (O_RDONLY | O_DIRECTORY) to the disk.
bool SyncPath(const QString& path, int flags);

// A consistent copy of the open database, taken through its own connection so that pages still in
// the write-ahead log are included. The target is replaced, and readable by its owner only. The
// connection is held only for one step of pages at a time, and the copy is flushed to the disk
// after the last one, so the UI, the log writer and the HTTP logins go on while a large database
// is copied; progress (0..1) may cancel.
bool CopyDatabase(Database& database, const QString& targetPath, QString* error,
                  const kaspo::Progress& progress = {});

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
// DatabaseRefused: the archive's database holds what the program cannot take; *why names the table.
enum class RestoreRefusal { None, NotAUsableBackup, FolderRefused, DatabaseRefused };
// The unpacked database is taken only as the copy ImportConfigurationDatabase makes of its rows in
// a database built from scriptPath (the program's creation script); that copy is what waits.
bool RestoreConfiguration(const QString& archivePath, const QString& programDir, const QString& scriptPath,
                          const kaspo::Progress& progress, QString* why, const SettingsCheck& settingsCheck = {}, RestoreRefusal* refusal = nullptr,
                          quint64 keepFreeBytes = 0);

// The checks of an unpacked database and settings file. A configuration database opens as SQLite,
// passes quick_check and holds every table and column of the program's schema.
bool IsConfigurationDatabase(const QString& path, QString* why);
bool IsSettingsFile(const QString& path, QString* why);

// The entry itself is a regular file: not a link (to whatever it names), a folder or a device.
bool IsRegularFile(const QString& path);

}  // namespace configbackup
