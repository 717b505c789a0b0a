/*
 * Turns a device's recordings into list entries and list entries into row texts, converting times
 * on the way. A chosen local day becomes a pair of instants, which DeviceDayQuery shifts onto the
 * device's wall clock; DeviceEntries shifts the answers back, so both must be given the same bias.
 * The row texts then show local time, and ReadLocalTimeText parses such a text into an instant
 * again. No state is kept between calls, and the display texts come from the lookup the caller
 * passes in.
 */
#include "playback/DeviceRecordRows.h"

#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quaylet {

namespace {

// Takes calendar values as people write them (month 1 to 12, full year) and lets mktime apply the
// local zone. tm_isdst is -1 so that mktime works out daylight saving for that date; a fixed 0
// would put summer times an hour off. December 2026 goes in as tm_year 126 and tm_mon 11.
std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// A time in local time, in the strftime form given.
QString LocalTimeText(std::int64_t seconds, const char* format) {
    // The buffer holds 31 characters and the terminator; the longest form used here, "2026-12-15
    // 06:00:00", needs 19. A longer format must enlarge it, since strftime leaves the contents
    // undefined when the text does not fit.
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return QString::fromLatin1(text);
}

// The start in local time as a name part, "20261215_060000": rows of one channel differ by it.
QString LocalStampText(std::int64_t seconds) { return LocalTimeText(seconds, "%Y%m%d_%H%M%S"); }

// ReadLocalTimeText depends on this order of fields, year first and seconds last, all as digits.
QString LocalTimeText(std::int64_t seconds) { return LocalTimeText(seconds, "%Y-%m-%d %H:%M:%S"); }

}  // namespace

// tm_gmtoff is seconds east of UTC with daylight saving included, so the sign is turned: 28800 for
// UTC+08:00 gives -480.
int TimeZoneBiasMinutes(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    return static_cast<int>(-local.tm_gmtoff / 60);
}

// Each bound is resolved by itself, so a day on which the clocks change comes out an hour shorter
// or longer than usual. The end is the day's last second, not the next midnight.
LocalDay LocalDayBounds(int year, int month, int day) {
    return LocalDay{LocalSeconds(year, month, day, 0, 0, 0), LocalSeconds(year, month, day, 23, 59, 59)};
}

// A choice outside 0 to 2 is clamped to the nearer end: -1 gives 7 and 9 gives 1.
int DeviceRecordType(int choice) {
    static const int types[] = {7, 2, 1};
    return types[std::clamp(choice, 0, 2)];
}

// The record server lists normal (timed) recordings as type 5 and alarm recordings as type 2.
int NvrRecordType(int choice) {
    static const int types[] = {19, 2, 5};
    return types[std::clamp(choice, 0, 2)];
}

// Subtracting the negative bias of an eastern zone adds its offset. With -480, local midnight of
// 15 December is 16:00 UTC on the 14th; 28800 seconds more make it read 00:00 on the 15th when
// taken as UTC, which is the wall-clock form the query needs.
RecordFileQuery DeviceDayQuery(int choice, const LocalDay& day, int biasMinutes) {
    RecordFileQuery query{};
    query.recordType = static_cast<std::uint16_t>(DeviceRecordType(choice));
    query.start = static_cast<std::uint32_t>(day.start - biasMinutes * 60);
    query.end = static_cast<std::uint32_t>(day.end - biasMinutes * 60);
    return query;
}

// The count is clamped before the loop, so a negative one yields an empty list without touching
// results. The channel comes from the field by whole division: 0 to 9 give channel 1, 10 gives 2
// and 23 gives 3. All entries of one call share it.
std::vector<nvr::RemoteFileEntry> DeviceEntries(const RecordFileResult* results, int count, const QString& deviceName,
                                                int channelField, int biasMinutes) {
    std::vector<nvr::RemoteFileEntry> entries;
    const int n = std::clamp(count, 0, kMaxDeviceResults);
    const std::uint32_t channel = static_cast<std::uint32_t>(channelField / 10 + 1);
    for (int i = 0; i < n; ++i) {
        const RecordFileResult& result = results[i];
        nvr::RemoteFileEntry entry;
        // This reverses the shift of DeviceDayQuery: with a bias of -480, 28800 seconds come off
        // the device's wall-clock value and leave the real instant.
        entry.start = static_cast<std::int64_t>(result.start) + biasMinutes * 60;
        entry.end = static_cast<std::int64_t>(result.end) + biasMinutes * 60;
        entry.channel = channel;
        entry.recordType = result.recordType;
        entry.size = result.size;
        // strnlen stops at the end of the array, so a name that fills it without a terminator is
        // not read past its end.
        entry.fileName = QString::fromLocal8Bit(result.name, static_cast<qsizetype>(strnlen(result.name, sizeof result.name)));
        // Files of one size would share a name with the size in it: the start tells them apart.
        entry.displayName = QStringLiteral("%1_%2_%3").arg(deviceName).arg(channel).arg(LocalStampText(entry.start));
        entry.sourceCode = nvr::kDeviceFileSource;
        entry.index = static_cast<std::uint32_t>(i);
        entry.sourceKind = nvr::kAccessDevice;
        entries.push_back(entry);
    }
    return entries;
}

QString RecorderText(const QString& name, const QString& address, int port) {
    return QStringLiteral("%1 (%2:%3)").arg(name, address).arg(port);
}

// playback-text-ids: 100047 100048 100049
QString DeviceSearchFailureText(int failure, const QString& deviceName, const QString& address, int httpPort,
                                const std::function<QString(int code)>& text) {
    // Any failure code other than the two named ones is told as a device that did not answer, with
    // the address and port.
    switch (failure) {
    case QM_SEARCH_REFUSED: return text(100048).arg(deviceName);
    case QM_SEARCH_BAD_ANSWER: return text(100049).arg(deviceName);
    default: return text(100047).arg(deviceName, address, QString::number(httpPort));
    }
}

QStringList FileListColumns(const nvr::RemoteFileEntry& entry, const std::function<QString(int code)>& text) {
    int typeCode = 0;
    if (entry.sourceKind == nvr::kAccessDevice || entry.recordType == 19)
        typeCode = 10014;
    else if (entry.recordType == 2)
        typeCode = 10012;  // alarm recordings
    else if (entry.recordType == 5)
        typeCode = 10013;  // timed recordings
    // A record type without a text code leaves the column empty, rather than showing a source in
    // brackets with nothing before it.
    const QString kind =
        typeCode ? text(typeCode) + '(' + text(entry.sourceKind != nvr::kLocalFile ? 10099 : 10100) + ')' : QString();
    // The order is fixed by the list's columns. Columns 3 and 4 must stay the start and end, as
    // they are the ones read back as times.
    return {entry.displayName,
            QString::number(entry.channel),
            kind,
            LocalTimeText(entry.start),
            LocalTimeText(entry.end),
            nvr::SizeText(entry.size),
            entry.fileName,
            QString::number(entry.sourceCode),
            QString::number(entry.index)};
}

// Takes the first six runs of digits in order and ignores whatever separates them; further ones
// are left unread. "2026-12-15" alone gives 01:01:01 on that day, and an empty text gives
// 1970-01-01 01:01:01, both local time.
std::time_t ReadLocalTimeText(const QString& text) {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    int parts[6] = {1970, 1, 1, 1, 1, 1};
    int found = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && found < 6;) parts[found++] = it.next().captured().toInt();
    return LocalSeconds(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

}  // namespace quaylet
