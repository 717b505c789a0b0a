/*
 * Turns record files into the _recfile_info_t records that the time bar shows. A searched file
 * brings its times and kind in the search result, and its name is parsed just for the channel. A
 * file opened by hand has its start pieced together from the last-write day and the time in its
 * name, and its end from its length. Both ways share the time, size and text conversions, so the
 * records have the same form.
 */
#include "LocalRecordNames.h"

#include "TimeBarMath.h"

#include "devices/TSearchFile.h"
#include "foundation/global.h"
#include "platform/CodePage.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <cstdio>

namespace localplay {

namespace {

_recfile_time_t ToRecTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime c = t.time();
    return _recfile_time_t{std::uint16_t(d.year()), std::uint8_t(d.month()), std::uint8_t(d.day()),
                           std::uint8_t(c.hour()),  std::uint8_t(c.minute()), std::uint8_t(c.second())};
}

_recfile_time_t ToRecTime(const SYSTEMTIME& t) {
    return _recfile_time_t{t.wYear, std::uint8_t(t.wMonth), std::uint8_t(t.wDay), std::uint8_t(t.wHour),
                           std::uint8_t(t.wMinute), std::uint8_t(t.wSecond)};
}

// Rounds down, so a file smaller than one megabyte shows as 0.
std::int32_t Megabytes(std::int64_t bytes) { return std::int32_t(bytes / 1024 / 1024); }

}  // namespace

bool ParseRecordFileName(const QString& name, RecordName& out) {
    if (name.size() < 17) return false;
    out.device.clear();
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0) return false;
    const QString first = name.left(underscore);
    // Stored before the remaining checks, so OpenedFileRecord has a device text even for a name
    // that fails below.
    out.device = first.toStdString();
    // A leading address is cut off; any other first part stays in rest, since it may itself be the
    // channel segment.
    const QString rest = CheckIPv4Address(first) == 0 ? name.mid(underscore + 1) : name;
    if (!rest.contains(QLatin1Char('_'))) return false;
    const QString segment = rest.left(rest.indexOf(QLatin1Char('_')));
    // "CH05" gives 5 here, and characters that are no number give 0. The CHnn match below
    // overrides this: in "8000_CH02_10_20_30.avi" the first segment gives 0 and the match then
    // gives 2.
    if (segment.size() == 4) out.channel = segment.mid(2).toInt();
    // The recorder's names carry the port before the channel: the "CHnn" segment holds it.
    static const QRegularExpression kChannelSegment(QStringLiteral("(?:^|_)CH(\\d+)_"));
    const QRegularExpressionMatch match = kChannelSegment.match(rest);
    if (match.hasMatch()) out.channel = match.captured(1).toInt();
    out.hour = out.minute = out.second = 0;
    // "10_20_30.avi" is exactly 12 characters. Reading stops at the first part that does not fit,
    // and the fields after it keep the 0 set above.
    const std::string tail = rest.right(12).toStdString();
    std::sscanf(tail.c_str(), "%d_%d_%d", &out.hour, &out.minute, &out.second);
    return true;
}

_recfile_info_t FoundFileRecord(const SearchFileResult& result) {
    _recfile_info_t info;
    info.colour = result.RecordKind == RECORD_ALARM ? kAlarmSpanColour : kNormalSpanColour;
    info.detail.size = sizeof(_recfile_detail_t);
    const SYSTEMTIME start = SecondsToLocalTime(result.StartTime);
    SYSTEMTIME end = SecondsToLocalTime(result.EndTime);
    // A span has to stay on one day's row: 23:50:00 to 00:10:00 of the next day becomes 23:50:00
    // to 23:59:59.
    if (end.wYear != start.wYear || end.wMonth != start.wMonth || end.wDay != start.wDay) {
        end = start;
        end.wHour = 23;
        end.wMinute = 59;
        end.wSecond = 59;
    }
    info.detail.start = ToRecTime(start);
    info.detail.end = ToRecTime(end);
    info.detail.recordType = result.RecordKind;
    info.detail.sizeMB = Megabytes(result.Size);
    CopyRecField(info.detail.device, sizeof info.detail.device, WideToAnsi(result.Prefix).c_str());
    int channel = 0;
    QString prefix;
    // A name that cannot be parsed leaves the record's default channel in place.
    if (TSearchFile::ParseRecordFileName(result.FileName, &channel, &prefix)) info.detail.channel = channel;
    CopyRecField(info.detail.path, sizeof info.detail.path, WideToAnsi(result.FullPath).c_str());
    return info;
}

_recfile_info_t OpenedFileRecord(const QString& path, const QDateTime& lastWrite, std::int64_t sizeBytes,
                                 int lengthSeconds) {
    RecordName name;
    const bool read = ParseRecordFileName(QFileInfo(path).fileName(), name);
    QDateTime start(lastWrite.date(), read ? QTime(name.hour, name.minute, name.second) : QTime(0, 0));
    // Digits that make no valid start leave the file at midnight of its last-write day.
    if (!start.isValid()) start = QDateTime(lastWrite.date(), QTime(0, 0));
    const QDateTime end = start.addSecs(lengthSeconds);
    _recfile_info_t info;
    info.colour = kNormalSpanColour;
    info.detail.size = sizeof(_recfile_detail_t);
    info.detail.start = ToRecTime(start);
    info.detail.end = ToRecTime(end);
    // Type 3 marks a name without a usable time; ClipPath names clips of that type from the
    // current time instead of the play time.
    info.detail.recordType = read ? 2 : 3;
    info.detail.sizeMB = Megabytes(sizeBytes);
    CopyRecField(info.detail.device, sizeof info.detail.device, name.device.c_str());
    info.detail.channel = name.channel;
    CopyRecField(info.detail.path, sizeof info.detail.path, WideToAnsi(path).c_str());
    return info;
}

}  // namespace localplay
