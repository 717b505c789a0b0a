#include "shell/alarms/AlarmLog.h"

#include "devices/CIDevice.h"
#include "devices/TActionServer.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "platform/WinTime.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/dialogs/LoginSession.h"

namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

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

void PurgeOldRecords(int alarmDays, int logDays, int64_t nowSeconds) {
    // Nothing was logged that could be purged; trying would put up a box every 30 seconds.
    if (Database::Shared().IsReadOnly()) return;
    if (alarmDays > 0)
        ExecuteSQL(QStringLiteral("delete from [Alarm] where AlarmTime < ?"), {PurgeCutoffText(nowSeconds, alarmDays)});
    if (logDays > 0)
        ExecuteSQL(QStringLiteral("delete FROM [Log] where OperationTime < ?"), {PurgeCutoffText(nowSeconds, logDays)});
}
