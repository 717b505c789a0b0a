#include "shell/alarms/AlarmLog.h"

#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "platform/WinTime.h"
#include "foundation/DbErrorReport.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/dialogs/LoginSession.h"

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// Deletes the rows of `table` whose `column` is before `cutoff`, batch by batch, oldest first by
// row id; the lock is let go between two statements. False when stopped or refused.
bool DeleteRowsBefore(const QString& table, const QString& column, const QString& cutoff, const PurgeBatches& batches) {
    const QString sql = QStringLiteral("delete from [%1] where rowid in (select rowid from [%1] where %2 < ? limit ?)")
                            .arg(table, column);
    const int batchRows = batches.batchRows > 0 ? batches.batchRows : PurgeBatches::kDefaultRows;
    for (;;) {
        QString error;
        int changed = 0;
        if (!Database::Shared().Execute(sql, {cutoff, batchRows}, &error, nullptr, &changed)) {
            ReportDatabaseError(error);
            return false;
        }
        if (changed < batchRows) return true;
        if (batches.afterBatch && !batches.afterBatch()) return false;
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
    const QString source = channel ? AlarmLogSource(*channel) : QString();
    const LoggedInUser& user = CurrentUser();
    return ExecuteSQL(QStringLiteral("Insert into Alarm(AlarmTime,UserName,AlarmType,DETAIL, UserID) "
                                     "values(?,?,?,?,?)"),
                      {NowText(), user.name, QString::number(alarm.AlarmType), source, user.userId});
}

QString PurgeCutoffText(int64_t nowSeconds, int days) {
    return FormatSystemTime(SecondsToLocalTime(nowSeconds - int64_t(days) * kSecondsPerDay));
}

void PurgeOldRecords(int alarmDays, int logDays, int64_t nowSeconds, const PurgeBatches& batches) {
    // Nothing was logged that could be purged; trying would put up a box every 30 seconds.
    if (Database::Shared().IsReadOnly()) return;
    if (alarmDays > 0 &&
        !DeleteRowsBefore(QStringLiteral("Alarm"), QStringLiteral("AlarmTime"), PurgeCutoffText(nowSeconds, alarmDays),
                          batches))
        return;
    if (logDays > 0)
        DeleteRowsBefore(QStringLiteral("Log"), QStringLiteral("OperationTime"), PurgeCutoffText(nowSeconds, logDays),
                         batches);
}
