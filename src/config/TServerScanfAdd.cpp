// The add step of the LAN search dialog: ticked rows become configured devices of the selected area.
#include "config/TServerScanfDlg.h"

#include "Style/CSortListCtrl.h"
#include "config/AddDeviceRules.h"
#include "config/DefaultDeviceLogin.h"
#include "config/StoredDeviceRegistration.h"
#include "config/TAddServerDlg.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "platform/Trace.h"
#include "trees/TConfigTree.h"

using namespace lansearch;

namespace {

const QString& DeviceRowSql() {
    static const QString sql = QStringLiteral(
        "insert into DevMng(AreaID,ServerName,DevIP,DevPort, HttpPort, BackPort,ChnLinkType, nType, ChannelNum,DevModel, "
        "LoginName,LoginPsw,Desired,  IsDefence,ScheduleID,VtduID)\t\t\t\t\t\t  values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

const QString& ChannelRowSql() {
    static const QString sql = QStringLiteral(
        "insert into ChannelMng(DevID,ChNo,ChName,ChnLinkType,ChnHttpport,ChnRtspport,ChType,ProtocolType,StreamType,"
        "RecScheduleID) values(?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

QString RowText(const CSortListCtrl* list, int row, int column) { return list->topLevelItem(row)->text(column); }

}  // namespace

// ui-text-ids: 11050 11038 10292 10064 11974
void TServerScanfDlg::OnAddDevices() {
    const int rowCount = m_list->topLevelItemCount();  // rows arriving meanwhile are not visited
    bool anyTicked = false;
    for (int row = 0; row < rowCount; ++row) anyTicked = anyTicked || m_list->topLevelItem(row)->checkState(0) == Qt::Checked;
    if (!anyTicked) {
        MyMessageBox(GetLangText(11050), GetLangText(10292), MB_OK, this).DoModal();
        return;
    }
    CIDevice* area = m_tree ? m_tree->CurrentObject() : nullptr;
    if (!area || area->GetType() != DEV_AREA) return;  // no area to add to: the button is off then
    int notAdded = 0, addedBefore = 0;
    for (int row = 0; row < rowCount && row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->checkState(0) != Qt::Checked) continue;
        const AddResult result = AddRow(row, area->GetID());
        if (result == AddResult::ChannelLimit) return;  // the dialog stays open
        if (result == AddResult::NotAdded) ++notAdded;
        if (result == AddResult::AlreadyThere) ++addedBefore;
    }
    m_tree->viewport()->update();
    // A device added before (the same address and device port) is not added twice; the operator
    // hears so rather than seeing the window close as if it had been. ui-text-ids: 12492
    if (addedBefore > 0)
        MyMessageBox(GetLangText(12492).replace(QLatin1String("%d"), QString::number(addedBefore)), GetLangText(10292),
                     MB_OK, this)
            .DoModal();
    // Rows that stay out (a kind that makes no device, a refused write) are told, not dropped unseen.
    if (notAdded > 0)
        MyMessageBox(GetLangText(11974).replace(QLatin1String("%d"), QString::number(notAdded)), GetLangText(10292),
                     MB_OK, this)
            .DoModal();
    StopSearch();
    accept();
}

TServerScanfDlg::AddResult TServerScanfDlg::AddRow(int row, int areaId) {
    const QString address = RowText(m_list, row, kAddressColumn);
    const QString devicePort = RowText(m_list, row, kDevicePortColumn);
    if (TAddServerDlg::IsDeviceAddressUsed(address, devicePort)) return AddResult::AlreadyThere;
    VTRACE("Select list index = %d\n", row);
    Row values;
    values.model = RowText(m_list, row, 1);
    values.address = address;
    values.httpPort = RowText(m_list, row, 4);
    values.devicePort = devicePort;
    values.channels = RowText(m_list, row, 7);
    values.modelFlag = RowText(m_list, row, 8);
    values.backPort = RowText(m_list, row, 9);
    values.userValue = int(m_list->GetItemData(row));
    const DerivedDevice device = DeriveDevice(values);
    // A kind that makes no device object, or a port no device can have: nothing is written.
    if (!device.addable) return AddResult::NotAdded;
    if (GetTableRowCount(QStringLiteral("ChannelMng")) + device.channels > kMaxInstalledChannels) {
        MyMessageBox(GetLangText(11038), GetLangText(10292), MB_OK, this).DoModal();
        return AddResult::ChannelLimit;
    }
    const int devId = StoreRows(row, areaId, device);
    if (devId < 0) return AddResult::NotAdded;
    RegisterStoredDevice(m_tree, devId);
    return AddResult::Added;
}

// The device row and its channel rows, all or none; the new DevID, or -1 when the database
// refused (it has shown why, caption 10122).
int TServerScanfDlg::StoreRows(int row, int areaId, const DerivedDevice& device) {
    const DefaultDeviceLogin login = DefaultDeviceLogin::LoadForLan();
    const QString address = RowText(m_list, row, kAddressColumn);
    // The statements carry the password: only their shape is traced.
    VTRACE("insert into DevMng ... %s (%d channels)\n", qPrintable(device.name), device.channels);
    DbTransaction transaction(Database::Shared());
    const qint64 devId = ExecuteInsert(
        DeviceRowSql(), {QString::number(areaId), device.name, address, QString::number(device.devicePort),
                         QString::number(device.httpPort), QString::number(device.backPort), 1, device.nType,
                         QString::number(device.channels), device.devModel, login.userName, login.password,
                         QStringLiteral("1"), 0, 1, 0});
    if (devId < 0) return -1;
    const bool recorder = device.nType == QLatin1String("1");
    const QString prefix = GetLangText(10064);
    for (int number = 1; number <= device.channels; ++number) {
        const QString name = prefix + QString::asprintf("%02d", number);
        if (ExecuteInsert(ChannelRowSql(), {int(devId), number, name, recorder ? 1 : 3, 80, 554, 2001, QStringLiteral("1"),
                                            recorder ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("0")}) < 0)
            return -1;
    }
    return transaction.Commit() ? int(devId) : -1;
}
