#include "shell/alarms/AlarmLog.h"

#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "platform/WinTime.h"
#include "foundation/DbErrorReport.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/dialogs/LoginSession.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <ctime>

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// The local time of seconds as the database writes times; none outside the years 1 .. 9999,
// which that form cannot hold in order. Worked out in 64 bits, as the C library's year is.
std::optional<QString> LocalTimeText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    const int64_t year = int64_t(tm.tm_year) + 1900;
    if (year < 1 || year > 9999) return std::nullopt;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(year), tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                             tm.tm_min, tm.tm_sec);
}

// Deletes the rows of `table` whose `column` is a date before `cutoff`, batch by batch; the lock is
// let go between two statements. False when stopped or refused.
bool DeleteRowsBefore(const QString& table, const QString& column, const QString& cutoff, const PurgeBatches& batches) {
    const QString sql = PurgeStatement(table, column);
    const int most = batches.batchRows > 0 ? batches.batchRows : PurgeBatches::kDefaultRows;
    // Sized by time, a purge starts small: the first statement's cost is not known yet.
    int batchRows = batches.statementMs > 0 ? std::min(most, 500) : most;
    for (;;) {
        QString error;
        int changed = 0;
        QElapsedTimer took;
        took.start();
        if (!Database::Shared().Execute(sql, {cutoff, batchRows}, &error, nullptr, &changed)) {
            ReportDatabaseError(error);
            return false;
        }
        if (changed < batchRows) return true;
        if (batches.afterBatch && !batches.afterBatch()) return false;
        if (batches.statementMs > 0) batchRows = NextPurgeBatchRows(batchRows, took.elapsed(), batches.statementMs, most);
    }
}

QString NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatSystemTime(now);
}

}  // namespace

QString AlarmLogSource(CIDevice& channel) {
    const QString number = QStringLiteral("%1").arg(channel.GetChannelNo(), 2, 10, QLatin1Char('0'));
    return DeviceText(QStringLiteral("%1%2(%3_%4)_ch%5"), QString(), DeviceTag::Of(&channel), number);
}

bool InsertAlarmLog(const _tagALARM_UINT& alarm) {
    // The start told the operator that nothing is logged: no row is tried, so no box comes.
    if (Database::Shared().IsReadOnly()) return false;
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindDevice(alarm.DevUniqueID) : nullptr;
    const LoggedInUser& user = CurrentUser();
    AlarmLogRow row;
    row.time = NowText();  // the alarm's time, however long the row then waits for the writer
    row.userName = user.name;
    row.alarmType = QString::number(alarm.AlarmType);
    row.detail = channel ? AlarmLogSource(*channel) : QString();
    row.userId = user.userId;
    return LogServer().WriteAlarmRow(row) == 1;
}

QString PurgeStatement(const QString& table, const QString& column) {
    // Times are written "YYYY-MM-DD HH:MM:SS", which sorts as it reads: the text comparison walks the
    // column's index from its oldest entry to the cut-off, so a tick with nothing to delete costs one
    // probe however many rows the table holds. Of the rows it finds, only those written in that form
    // go: a time in another form (written by hand, or by another program) does not sort as a date
    // and is kept, as before. The pattern tests the stored text itself, so the index still serves.
    return QStringLiteral("delete from [%1] where rowid in (select rowid from [%1] where %2 < ? and %2 glob "
                          "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]*' limit ?)")
        .arg(table, column);
}

std::optional<QString> PurgeCutoffText(int64_t nowSeconds, int days) {
    return LocalTimeText(nowSeconds - int64_t(days) * kSecondsPerDay);
}

int NextPurgeBatchRows(int rows, int64_t tookMs, int targetMs, int most) {
    const int64_t sized = tookMs <= 0 ? int64_t(rows) * 2 : std::min<int64_t>(int64_t(rows) * targetMs / tookMs, int64_t(rows) * 2);
    return int(std::clamp<int64_t>(sized, std::min(kLeastPurgeRows, most), most));
}

void PurgeOldRecords(int alarmDays, int logDays, int64_t nowSeconds, const PurgeBatches& batches) {
    // Nothing was logged that could be purged; trying would put up a box every 30 seconds.
    if (Database::Shared().IsReadOnly()) return;
    // Compared as dates: a row whose time does not read as one is kept. A cut-off before year 1
    // is older than any row.
    const std::optional<QString> alarmCutoff = alarmDays > 0 ? PurgeCutoffText(nowSeconds, alarmDays) : std::nullopt;
    if (alarmCutoff && !DeleteRowsBefore(QStringLiteral("Alarm"), QStringLiteral("AlarmTime"), *alarmCutoff, batches))
        return;
    const std::optional<QString> logCutoff = logDays > 0 ? PurgeCutoffText(nowSeconds, logDays) : std::nullopt;
    if (logCutoff) DeleteRowsBefore(QStringLiteral("Log"), QStringLiteral("OperationTime"), *logCutoff, batches);
}
