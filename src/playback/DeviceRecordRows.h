#pragma once
// The pure parts of the device record search and the file list: the query for a chosen day, the
// list entries made from the device's results, and the nine column texts of a list row.
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/qmagraccess/RecordFileTypes.h"

#include <QtCore/QStringList>

#include <ctime>
#include <functional>
#include <vector>

namespace quaylet {

constexpr int kMaxDeviceResults = 200;

// The local time zone's bias in minutes at that instant (UTC = local time + bias; -480 for
// UTC+08:00), daylight saving included: a summer search must span the summer's day.
int TimeZoneBiasMinutes(std::time_t at);

// The local day's 00:00:00 and 23:59:59 in seconds since 1970.
struct LocalDay {
    std::time_t start = 0;
    std::time_t end = 0;
};
LocalDay LocalDayBounds(int year, int month, int day);

// Record-type choice 0, 1, 2 of the panel's combo: 7, 2, 1 for a device; 19, 5, 2 for an NVR.
int DeviceRecordType(int choice);
int NvrRecordType(int choice);

// The device query for the day: its bounds on the device's wall clock (local time minus the bias).
RecordFileQuery DeviceDayQuery(int choice, const LocalDay& day, int biasMinutes);

// The list entries of a device search: at most 200, in the device's order, times back as real
// instants, display name "<device>_<channel>_<local start as yyyyMMdd_HHmmss>".
std::vector<nvr::RemoteFileEntry> DeviceEntries(const RecordFileResult* results, int count, const QString& deviceName,
                                                int channelField, int biasMinutes);

// What the operator is told when a device search gave no list: why (QmSearchFailure), naming
// the device, and for a device that did not answer the address and web port that were asked.
// How a failure names the recorder it met: "name (address:port)".
QString RecorderText(const QString& name, const QString& address, int port);
QString DeviceSearchFailureText(int failure, const QString& deviceName, const QString& address, int httpPort,
                                const std::function<QString(int code)>& text);

// The nine column texts of a row, the record-type and source texts taken from text(code).
QStringList FileListColumns(const nvr::RemoteFileEntry& entry, const std::function<QString(int code)>& text);

// Columns 3 and 4 read back as local time "%d-%d-%d %d:%d:%d" (missing parts: year 1970, others 1).
std::time_t ReadLocalTimeText(const QString& text);

}  // namespace quaylet
