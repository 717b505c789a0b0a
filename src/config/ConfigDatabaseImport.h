#pragma once
// Taking a configuration database that came from outside (a restored backup, a staged import).
// Such a file is never put in place as it stands: it could carry triggers, views or tables of its
// own, keys the program reads as something else, or more rows than the trees can hold. Its rows are
// read value by value, each as the type the program reads it, and written into a new database
// built from the program's own creation script; everything else it holds stays behind.
#include <QtCore/QString>

#include <functional>

namespace configbackup {

// The most rows each table may bring; a table over its bound refuses the whole import. Tables not
// named here share kDefaultRowLimit.
struct TableRowLimit {
    const char* table;
    int rows;
};
inline constexpr TableRowLimit kTableRowLimits[] = {
    {"UserList", 1000},        {"AreaMng", 10000},        {"DevMng", 10000},        {"ChannelMng", 100000},
    {"DeviceAssignInfo", 200000}, {"StreamSvrMng", 1000}, {"Trigger", 1000},        {"TimeSchedule", 1000},
    {"GroupInfo", 1000},       {"GroupCHMng", 100000},    {"WndMng", 1000},         {"MapMng", 1000},
    {"MapPinMng", 100000},     {"Log", 20000000},         {"Alarm", 20000000},      {"FILESERVER", 100},
    {"HTTPSERVER", 100},
};
inline constexpr int kDefaultRowLimit = 1000;
// How deep areas may nest inside each other (a top-level area is at depth 1).
inline constexpr int kMaxAreaDepth = 64;
// The longest text one value may hold.
inline constexpr int kMaxTextBytes = 64 * 1024;

int RowLimitOf(const QString& table);

// Builds a new database at targetPath (which must not exist; mode 0600) from the CREATE statements
// of scriptPath and fills every table of the program with the rows of the same table of sourcePath,
// in one transaction. Refused, with nothing left at targetPath and *why naming the table, when a
// table is a view or anything but a plain table, holds more rows than its bound, a value of another
// type than its column's (an integer outside 32 bits included), a key twice or below 1, a text longer
// than kMaxTextBytes, areas that nest in a cycle or deeper than kMaxAreaDepth, or a row whose area,
// device or map (its parent's) is not there, so that it could never be shown.
// failure, when given, tells which side failed: the imported file (Refused) or the target (Target).
// progress, when given, hears the share of rows copied (0..1) now and then; false cancels.
enum class ImportFailure { None, Refused, Target };
bool ImportConfigurationDatabase(const QString& sourcePath, const QString& scriptPath, const QString& targetPath,
                                 QString* why, ImportFailure* failure = nullptr,
                                 const std::function<bool(double)>& progress = {});

}  // namespace configbackup
