#pragma once
// A configuration prepared elsewhere waits in "SystempConfig/" inside the program folder:
// "Systemcfg.xml", "SysConfig.mdb" and the pictures directly in "Map/". At start-up, before the
// settings are read and the database is opened, it replaces the program's own files; the
// pictures go to the map folder, "MAP/".
//
// Every staged file is first copied beside its destination under a temporary name; only when
// every copy is complete are they renamed over their destinations (each one replaced in a single
// step) and the staging folder removed. When a copy fails, nothing is replaced; when a rename
// fails, the files before it are in place. Either way the staging folder stays for the next start
// and the failure is reported.
#include <QtCore/QString>
#include <QtCore/QStringList>

enum class StagedImportResult {
    NothingStaged = 0,  // no staging folder
    Applied = 1,        // everything staged is in place; the staging folder is gone
    CopyFailed = -1,    // nothing replaced; the staging folder is kept
    MoveFailed = -2,    // a copy could not take its destination's place; the staging folder is kept
};

// What became of a staged database. It is taken only when it opens as a configuration of this
// program (the check a restore makes); either way the working database is first copied to a dated
// name beside it (mode 0600, with its write-ahead log). A refused one is moved out of the staging
// folder to a dated "SysConfig-staged_..." name, for it may be all that is left of a configuration.
struct StagedDatabase {
    enum class Outcome { None, Taken, Refused };
    Outcome outcome = Outcome::None;
    QString stagedPath;      // where it waited
    QString refusal;         // why it was refused
    QString keptAs;          // where a refused one is kept
    QString previousKeptAs;  // the dated copy of the working database; empty when there was none
};

// fixedRoots: the PC's fixed drives ("C:\" ...), for adapting the imported record-disk list.
// failedPath receives the staged file whose copy or rename failed (or the working database, when
// its dated copy failed: then nothing is replaced).
StagedImportResult ApplyStagedImport(const QString& programDir, const QStringList& fixedRoots,
                                     QString* failedPath = nullptr, StagedDatabase* database = nullptr);
