#pragma once
// Reading and writing "Systemcfg.xml". Elements are found by tag name anywhere in the document
// (the first in document order), so the file's nesting is free. The writer edits the texts of
// elements that already stand in the file and leaves every other byte as it was.
#include "foundation/XmlDoc.h"
#include "shell/startup/SystemConfigRecord.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <string>

// "Systemcfg.xml" in the program folder: the one path every reader and writer uses.
QString SystemConfigPath();

// The settings file as the installation ships it (built into the program).
QByteArray ShippedSystemConfig();

// A settings file that stands but cannot be read (cut by a crash, damaged) is kept beside under a
// dated name and the shipped file takes its place, so the program starts with the installation's
// values and can save its settings again. True when that happened; aside then names the copy,
// reason gives the parser's words and flaw what was wrong with the file.
bool ReplaceUnreadableSystemConfig(const QString& path, QString* aside = nullptr, QString* reason = nullptr,
                                   TXmlDoc::Flaw* flaw = nullptr);

// Signed decimal as the file holds it: leading blanks, an optional sign, digits up to the first
// other character; 0 without digits.
int ParseConfigNumber(const std::string& text);

// A number of an item the settings page bounds: blanks around an optional sign and digits, and
// nothing else, within min..max; nothing when the text is anything else ("3O", "", "36501").
std::optional<int> ParseBoundedConfigNumber(const std::string& text, int min, int max);

struct SystemConfigReadResult {
    bool loaded = false;  // the file was read and parsed
    // Items the file lacks that hold the value an empty text gives ("Disk", or "Language cursel"
    // for an attribute of an element that stands); the bounded ones are in record.unusable.
    QStringList missing;
};

// Reads the file into the record and the view settings. Each item is read on its own: one that
// is missing holds what an empty text gives (the program's own folders, the first fixed drive,
// the built-in numbers) and is listed in the result. An item the settings page bounds (the
// record's file length, full-disk choice and days to keep) whose text is not a number within the
// page's bounds, or that is missing, is listed in record.unusable and holds a value that deletes
// nothing. Empty folder texts become the program's own folders, which are created (see the
// .cpp). fixedRoots are the PC's fixed drives ("C:\" ...).
SystemConfigReadResult ReadSystemConfig(const QString& path, const QString& programDir, const QStringList& fixedRoots,
                                        SystemConfigRecord& record, AppViewSettings& view);

// Whether the file parses, holds every item ReadSystemConfig reads (the program's own backup
// holds them all, so a restored file lacking one is not a whole settings file of this program) and
// every bounded item within the settings page's bounds. *why names the first gap or the first value out of bounds.
bool IsProgramSettingsFile(const QString& path, QString* why);

// The UI language index the file selects, read without touching anything; fallback when the
// file or the attribute is missing or out of range.
int ReadSystemConfigLanguage(const QString& path, int fallback);

// Writes the twenty owned items in one replacement of the file; withPageItems adds the four the
// local settings page also keeps there (log days, reconnection, auto-start), so a page save is one
// write. An owned item the file lacks is added where the shipped file keeps it. False (and the
// file untouched) when the file does not load or the save fails. Items listed in record.unusable
// keep the file's text, or stay out of it when it lacks them.
bool WriteSystemConfig(const QString& path, const SystemConfigRecord& record, const AppViewSettings& view,
                       bool withPageItems = false);
