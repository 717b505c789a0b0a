/*
 * Lists the cached devices of three kinds with a check box each and stores the ticks as the arming
 * for one schedule. The rows are filled once from the device objects; on OK the ticks are compared
 * with the devices the cache reports as armed with that schedule. The database is written first
 * and the cached objects follow after the commit. The schedule has to be set before the list is
 * filled, because the initial ticks are worked out from it at that moment.
 */
#include "config/schedules/TDeviceFormDlg.h"

#include "Style/CCheckListCtrl.h"
#include "config/schedules/PlanRecords.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/DialogUnits.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "platform/WinTypes.h"

#include <QtCore/QSet>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int kListControlId = 1296;
// Position of the device id in the row built by FillDefenceList, counted from 0. SaveDefence reads
// the id back from this column, so a change in the column order has to be made in both places.
constexpr int kDevIdColumn = 5;
// ui-text-ids: 11121 11113
constexpr int kArmedText = 11121;
constexpr int kNoScheduleText = 11113;

bool IsListedDevice(CIDevice* object) {
    const int kind = object->GetType();
    return kind == DEV_DVS || kind == DEV_IPC || kind == DEV_QMNVR;
}

void SetArming(int devId, int armed, int scheduleId) {
    CIDevice* device = g_pDeviceCache ? g_pDeviceCache->FindDeviceByDevID(devId) : nullptr;
    if (!device) return;  // gone from the registry meanwhile: nothing to bring in line
    device->SetDefence(armed);
    device->SetScheduleID(scheduleId);
}
}  // namespace

// ui-text-ids: 10920 10293 10294 11120
TDeviceFormDlg::TDeviceFormDlg(QWidget* parent) : QDialog(parent) {
    resize(DialogUnitSize(397, 249));
    setWindowTitle(GetLangText(10920));
    m_list = new CCheckListCtrl(this, kListControlId);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->SetHeadings(GetLangText(11120));
    m_list->Init();
    m_list->SetAlternateRowColors(true, RGB(223, 255, 240), RGB(255, 255, 255));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(GetLangText(10293));
    buttons->button(QDialogButtonBox::Cancel)->setText(GetLangText(10294));
    connect(buttons, &QDialogButtonBox::accepted, this, &TDeviceFormDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

void TDeviceFormDlg::showEvent(QShowEvent* event) {
    FillDefenceList();
    QDialog::showEvent(event);
}

void TDeviceFormDlg::FillDefenceList() {
    // Keeps a second show, or the call in SaveDefence, from adding the rows again beside those the
    // user has already ticked.
    if (m_filled) return;
    m_filled = true;
    std::vector<CIDevice*> objects;
    if (g_pDeviceCache) g_pDeviceCache->GetAllDevices(0, objects);
    int row = 0;
    for (CIDevice* device : objects) {
        if (!IsListedDevice(device)) continue;
        const bool armed = device->IsDefence() != 0;
        const int schedule = device->GetScheduleID();
        QString scheduleText;
        // Schedule 0 means none, so an armed device without a schedule gets a text of its own,
        // while a disarmed device leaves the column empty.
        if (armed) scheduleText = schedule ? PlanMapScheduleName(schedule) : GetLangText(kNoScheduleText);
        // The number counts added rows, so skipped objects leave no gaps. A device armed with
        // another schedule is shown as armed but starts unticked.
        m_list->AddRow({QString::number(++row), device->GetName(), device->GetIP(),
                        armed ? GetLangText(kArmedText) : QString(), scheduleText, QString::number(device->GetID())},
                       armed && schedule == m_scheduleId);
    }
}

bool TDeviceFormDlg::OnOK() {
    if (!SaveDefence()) return false;
    accept();
    return true;
}

bool TDeviceFormDlg::SaveDefence() {
    // OnOK is public and can run before the form was shown. With an empty list, the devices armed
    // with the schedule would count as unticked and be disarmed.
    FillDefenceList();
    std::vector<CIDevice*> armedBefore;
    if (g_pDeviceCache) g_pDeviceCache->GetDefenceDevices(m_scheduleId, armedBefore);
    QSet<int> ticked;
    std::vector<int> tickedInOrder;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (!m_list->GetCheck(row)) continue;
        const int devId = m_list->topLevelItem(row)->text(kDevIdColumn).toInt();
        if (!ticked.contains(devId)) tickedInOrder.push_back(devId);
        ticked.insert(devId);
    }
    // Example with schedule 3: devices 10 and 11 were armed with it, and 11 and 12 are ticked.
    // Then 11 and 12 are written with 1 and 3, and 10 with 0 and 0.
    std::vector<int> disarmed;
    for (CIDevice* device : armedBefore)
        if (!ticked.contains(device->GetID())) disarmed.push_back(device->GetID());

    // All rows or none; the device objects follow only a committed change.
    {
        const QString sql = QStringLiteral("update DevMng set IsDefence=?, ScheduleID=? where DevID = ?");
        DbTransaction transaction(Database::Shared());
        for (int devId : tickedInOrder)
            if (!ExecuteSQL(sql, {1, m_scheduleId, devId})) return false;
        for (int devId : disarmed)
            if (!ExecuteSQL(sql, {0, 0, devId})) return false;
        if (!transaction.Commit()) return false;
    }
    for (int devId : tickedInOrder) SetArming(devId, 1, m_scheduleId);
    for (int devId : disarmed) SetArming(devId, 0, 0);
    return true;
}
