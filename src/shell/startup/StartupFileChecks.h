#pragma once
// The files the program starts from (the database, "Registry.ini", the "key" file, the record
// folders), checked so that a problem with one is told once, in words that name the file and say
// what the operator can do, never in a library's bare words. Nothing here shows a window: the
// start-up does, one message box per notice.
#include "foundation/XmlDoc.h"
#include "shell/startup/StagedImport.h"
#include "shell/startup/SystemConfigRecord.h"

#include <QtCore/QByteArray>
#include <vector>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

// One message: the UI text textId with args put in for %1, %2 ...
struct StartupNotice {
    int textId = 0;
    QStringList args;
    bool operator==(const StartupNotice&) const = default;
};
QString StartupNoticeText(const StartupNotice& notice);

// The first line of registry-file text that is neither blank, a comment, a "[key]" nor a
// "name=value" under a key (1-based); 0 when every line reads.
int FirstUnreadableIniLine(const QByteArray& text);

// A "Registry.ini" with a line that cannot be read (a dated copy of the whole file is kept beside
// it first, for the next write drops what it cannot read), or one whose file or folder refuses
// writing. Nothing for a missing or sound file.
std::optional<StartupNotice> CheckRegistryFile(const QString& path);

StartupNotice DatabaseBuildFailed(const QString& path, const QString& script, const QStringList& reasons);
StartupNotice DatabaseOpenFailed(const QString& path, const QString& reason);
StartupNotice DatabaseReadOnly(const QString& path);
// A folder that could not be made: when a file takes its name or a parent's, that file is named.
std::optional<StartupNotice> FolderBlockedByFile(const QString& folder);
// Why an XML file of the program's could not be used, in the operator's words: damaged or cut off;
// for a file that could not be read from the disk at all, what the system said.
QString UnreadableFileReason(TXmlDoc::Flaw flaw, const QString& systemReason);

// The "key" file was unreadable and renamed to aside; the program runs without shortcut keys.
StartupNotice KeyFileSetAside(const QString& path, const QString& reason, const QString& aside);

// "Systemcfg.xml" was unreadable and renamed to aside; the program runs with the shipped settings.
StartupNotice SettingsFileSetAside(const QString& path, const QString& reason, const QString& aside);

// Items of the settings file at path that could not be used, each named with the text the file
// holds (or as missing); nothing deletes by them until they are corrected. Nothing for none.
std::optional<StartupNotice> UnusableSettingsNotice(const QString& path, const std::vector<UnusableSetting>& items);

// Items the settings file at path lacks, which hold the program's own values. Nothing for none.
std::optional<StartupNotice> MissingSettingsNotice(const QString& path, const QStringList& items);

// What became of a staged database: taken or refused, where the refused one and the working one's
// dated copy are. Nothing when no database was staged, or a refused one stays staged (the import
// stopped short and tries again at the next start).
std::optional<StartupNotice> StagedDatabaseNotice(const StagedFileOutcome& database);

// What the operator is told of a staged import: a refused settings file (where it is kept), the
// database's fate, and an import that could not be applied (which file, and that it stays waiting).
std::vector<StartupNotice> StagedImportNotices(StagedImportResult result, const StagedImportReport& report,
                                               const QString& programDir);

// The database was an empty file, set aside as aside; a new one was built in its place.
StartupNotice EmptyDatabaseSetAside(const QString& path, const QString& aside);

// The file system that holds path has no room left for the database to open; nothing when it has.
std::optional<StartupNotice> DiskFullUnder(const QString& path);
// The less room than this, the more a database that does not open is taken for a full disk:
// opening needs its shared-memory index (32 KiB) and room for the first log pages.
inline constexpr qint64 kRoomToOpenDatabase = qint64(1) << 20;

// Folders that could not be made or do not take files, named in one notice; nothing for none.
std::optional<StartupNotice> FoldersNotWritable(const QStringList& folders);

// Whether files can be made and renamed in the folder (a read-only file system says no).
bool IsWritableFolder(const QString& folder);
