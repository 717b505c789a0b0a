/*
 * Writes a small installation straight into the configuration database and looks up its channels
 * once the program runs. The rows form a chain: the area's id goes into the device row, and the
 * device's id into each channel row. The registration step is wrapped rather than run here, so
 * nothing is written until the program calls that step.
 */
#include "e2e/FirstStartDevice.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"

#include <QtCore/QStringList>

namespace {

// One row of `table`: the owner column first, then the row's own columns.
qint64 InsertRow(const QString& table, const QString& ownerColumn, qint64 owner, const ColumnValues& row) {
    QStringList columns{ownerColumn};
    DbParams values{owner};
    for (const auto& [column, value] : row) {
        columns << column;
        values << value;
    }
    // One question mark per column: an owner and two row columns give "?,?,?". Only values are
    // bound; table and column names go into the SQL text as they are.
    const QString placeholders = QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return ExecuteInsert(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")), placeholders), values);
}

}  // namespace

EnteredDeviceIds InsertDeviceRows(qint64 areaId, const ColumnValues& device, const std::vector<ColumnValues>& channels) {
    EnteredDeviceIds ids;
    ids.area = areaId;
    ids.device = InsertRow(QStringLiteral("DevMng"), QStringLiteral("AreaID"), areaId, device);
    // The ids keep the order of `channels`, so index 0 is the first channel passed in.
    for (const ColumnValues& channel : channels)
        ids.channels.push_back(InsertRow(QStringLiteral("ChannelMng"), QStringLiteral("DevID"), ids.device, channel));
    return ids;
}

void EnterAtFirstRegistration(AppSeams& seams, FirstStartDevice device, AlsoWriteRows alsoWrite) {
    // The capture copies the earlier step before the assignment replaces it, so the final call
    // reaches that step and not this lambda.
    seams.runRegister = [registerUser = seams.runRegister, device = std::move(device), alsoWrite = std::move(alsoWrite)] {
        const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values (?, 0)"),
                                          {device.area});
        const EnteredDeviceIds ids = InsertDeviceRows(area, device.device, device.channels);
        // The registration dialog's own row (its hash is its business; the login seam does not check it).
        ExecuteInsert(QStringLiteral("insert into UserList (UserName, UserPsw, UserLevel, UserRight) values"
                                     " (?, 'x', '1', '32767')"),
                      {QStringLiteral("first")});
        // The default `alsoWrite` is empty, and calling an empty std::function throws.
        if (alsoWrite) alsoWrite(ids);
        return registerUser();
    };
}

bool RecordWholeWeek(int scheduleId) {
    // 24 hours of four quarters make 96 characters.
    const QString all(96, QChar('3'));
    return ExecuteSQL(QStringLiteral("update TimeSchedule set Sunday=?, Monday=?, Tuesday=?, Wednesday=?, Thursday=?,"
                                     " Friday=?, Saturday=? where ID = ?"),
                      {all, all, all, all, all, all, all, scheduleId});
}

CIDevice* ChannelNamed(const QString& name) {
    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    // The first match wins when channels share a name.
    for (CIDevice* object : objects)
        if (object->IsChannel() && object->GetName() == name) return object;
    return nullptr;
}
