#pragma once
// A configuration prepared elsewhere waits in "SystempConfig/" inside the program folder:
// "Systemcfg.xml", "SysConfig.mdb" and the pictures directly in "Map/". At start-up, before the
// settings are read and the database is opened, it replaces the program's own files; the
// pictures go to the map folder, "MAP/".
//
// The settings file and the database are checked first, as a restore checks them: the settings
// parse whole and hold every item the program reads, the database opens with every table and
// column the program reads, and each is a regular file (a link is never taken). The database is
// never taken as the file it is: its rows are copied into a new database (ImportConfigurationDatabase),
// which refuses it as a whole for a table, key, value, count or area nesting the program cannot
// take. "SystempConfig" and its "Map" are opened without following links: a link in either place is
// refused (and named in the report), and nothing is read or deleted through it. One that fails is
// refused: it leaves the staging folder for a dated name beside the program's own file, which
// stays in use. Every staged file is then copied beside its destination under a temporary name;
// only when every copy is complete and every file about to be replaced is kept under a dated name
// are they renamed over their destinations (each one replaced in a single step) and the staging
// folder removed. When a copy fails, nothing is replaced; when a rename fails, the files before it
// are in place. Either way the staging folder stays for the next start and the failure is reported.
#include <QtCore/QString>
#include <QtCore/QStringList>

enum class StagedImportResult {
    NothingStaged = 0,  // no staging folder
    Applied = 1,        // everything staged is in place or set aside; the staging folder is gone
    CopyFailed = -1,    // nothing replaced; the staging folder is kept
    MoveFailed = -2,    // a copy could not take its destination's place; the staging folder is kept
    LinkRefused = -3,   // "SystempConfig" is a link (or no folder): nothing imported, nothing deleted
};

// What became of a staged settings file or database. Whenever one is staged, the working file is
// first copied to a dated name beside it (mode 0600 for the database, with its write-ahead log).
// A refused one is moved out of the staging folder to a dated "<name>-staged_..." name, for it
// may be all that is left of a configuration.
struct StagedFileOutcome {
    enum class Outcome { None, Taken, Refused };
    Outcome outcome = Outcome::None;
    QString stagedPath;      // where it waited
    QString refusal;         // why it was refused
    QString keptAs;          // where a refused one is kept
    QString previousKeptAs;  // the dated copy of the working file; empty when there was none
};

struct StagedImportReport {
    StagedFileOutcome settings;
    StagedFileOutcome database;
    QString failedPath;  // the file whose copy or rename failed (or a working file whose dated copy failed)
    // The staging folder (LinkRefused) or its "Map" (the rest imported) when a link stood in its place.
    QString refusedLink;
};

// fixedRoots: the PC's fixed drives ("C:\" ...), for adapting the imported record-disk list.
// scriptPath: the program's creation script, which the new database for the staged rows is built
// from (the staged database file itself is never taken; see ImportConfigurationDatabase).
StagedImportResult ApplyStagedImport(const QString& programDir, const QStringList& fixedRoots, const QString& scriptPath,
                                     StagedImportReport* report = nullptr);
