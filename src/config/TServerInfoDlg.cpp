/*
 * Shows one device's database row as an editable form and writes it back. SelectDevice fills the
 * lists, then the fields, and keeps what was loaded in m_loaded and m_loadedTransferServer.
 * SaveDevice reads the form once, stops at the first refused field, updates the row, and only then
 * refreshes the running program, comparing with the loaded values to decide whether streams must
 * restart. The arming state lives in m_arming rather than in the check box, so both loading and
 * clicking have to set it. The off-line sound settings can also be applied to every cached object
 * at once.
 */
#include "config/TServerInfoDlg.h"

#include "Style/CColorStatic.h"
#include "Style/TextFit.h"
#include "config/TAddServerDlg.h"
#include "config/ChannelRestart.h"
#include "config/ConfigPageHooks.h"
#include "config/OpenFileDialog.h"
#include "config/PageLook.h"
#include "config/PropertyPageRules.h"
#include "devices/CIDevice.h"
#include "devices/RecordPathPart.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "devices/VtduMgr.h"
#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/CodePage.h"
#include "platform/ProgramDir.h"
#include "platform/WinTypes.h"
#include "trees/TBaseTree.h"
#include "trees/TVelTree.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// ui-text-ids: 11113 11085
constexpr int kNoScheduleText = 11113;
// The transfer server entry with data 0, meaning that the device is reached without one.
constexpr int kDirectText = 11085;
constexpr int kOperationLog = 10003;
// The number FirstRefusal returns for an address and port already in use. It is also a position in
// the table of CheckFields, so it must move with that table: SaveDevice puts the old address back
// for this number alone.
constexpr int kAddressTaken = 7;
constexpr int kNameChars = 32;
constexpr int kUserNameChars = 10;
constexpr int kPasswordChars = 15;
// Two columns of label and field, in dialog units: the labels wide enough for their longest
// texts ("Arming schedule", "Channel number"), the fields narrower to make the room.
constexpr int kLeftLabel = 13, kLeftField = 95, kRightLabel = 222, kRightField = 304;
// With these widths the left fields end at 95 + 116 = 211, 11 units before the right labels at
// 222, and the right fields end at 304 + 116 = 420, inside the first group box, which ends at 7 +
// 419 = 426.
constexpr int kLabelWidth = 80, kFieldWidth = 116;

// Left, top and width are dialog units; the height is fixed at 13. A maxLength of 0 leaves Qt's
// own limit in place. The page is the parent and so owns the field.
QLineEdit* Edit(QWidget* page, int left, int top, int width, int maxLength = 0) {
    auto* edit = new QLineEdit(page);
    edit->setGeometry(FixedDialogUnitRect(left, top, width, 13));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* List(QWidget* page, int left, int top, int width) {
    auto* list = new QComboBox(page);
    list->setGeometry(FixedDialogUnitRect(left, top, width, 13));
    return list;
}

// Selects the item whose data is value; false (selection kept) when none has it.
bool SelectByData(QComboBox* list, int value) {
    // findData gives -1 when no item carries the value; the caller then decides what to show
    // instead.
    const int index = list->findData(value);
    if (index < 0) return false;
    list->setCurrentIndex(index);
    return true;
}
}  // namespace

// ui-text-ids: 10537 10538 10539 10540 10541 10542 10543 10544 10546 10076 10742 10743 10744
// ui-text-ids: 10269 11157 11144 11099 11100 11101 10547 11096 10295 10617 10618 11218 10619
TServerInfoDlg::TServerInfoDlg(QWidget* parent) : QWidget(parent) {
    // The page starts hidden explicitly, so showing the parent does not bring it up before
    // SelectDevice has a device to show.
    FillPageBackground(this);
    CreateControls();
    hide();
}

// Creates each control once, at fixed places; SelectDevice only refills them. The signals are
// connected last, after the lists have their first entries.
void TServerInfoDlg::CreateControls() {
    // Group boxes first, so the fields lie above them.
    AddPageGroup(this, 10537, FixedDialogUnitRect(7, 7, 419, 104));
    AddPageGroup(this, 11099, FixedDialogUnitRect(7, 115, 415, 58));
    AddPageGroup(this, 11157, FixedDialogUnitRect(7, 178, 415, 88));

    AddPageLabel(this, 10538, kLeftLabel, 19, kLabelWidth);
    m_fields.name = Edit(this, kLeftField, 17, kFieldWidth, kNameChars);
    AddPageLabel(this, 10539, kLeftLabel, 37, kLabelWidth);
    m_fields.address = Edit(this, kLeftField, 35, kFieldWidth);
    AddPageLabel(this, 10546, kLeftLabel, 55, kLabelWidth);
    // The type is only shown: the box reaches to the right column, and a language whose name of
    // a type is longer still has it written a little smaller rather than cut.
    m_fields.deviceType = List(this, kLeftField, 53, kRightLabel - 3 - kLeftField);
    AddPageLabel(this, 10540, kLeftLabel, 73, kLabelWidth);
    m_fields.devicePort = Edit(this, kLeftField, 71, kFieldWidth);
    // The pattern keeps out anything but digits but accepts an empty field, so the port still has
    // to be tested when saving.
    m_fields.devicePort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    AddPageLabel(this, 10544, kLeftLabel, 91, kLabelWidth);
    m_fields.areaName = Edit(this, kLeftField, 89, kFieldWidth);
    // The area is shown for information: no save writes it.
    m_fields.areaName->setReadOnly(true);
    m_fields.areaName->setEnabled(false);

    AddPageLabel(this, 10542, kRightLabel, 19, kLabelWidth);
    m_fields.userName = Edit(this, kRightField, 17, kFieldWidth, kUserNameChars);
    AddPageLabel(this, 10543, kRightLabel, 37, kLabelWidth);
    m_fields.password = Edit(this, kRightField, 35, kFieldWidth, kPasswordChars);
    m_fields.password->setEchoMode(QLineEdit::Password);
    AddPageLabel(this, 10076, kRightLabel, 55, kLabelWidth);
    m_fields.httpPort = Edit(this, kRightField, 54, kFieldWidth);
    AddPageLabel(this, 10541, kRightLabel, 73, kLabelWidth);
    m_fields.channelCount = Edit(this, kRightField, 71, kFieldWidth);
    // Shown from the row only; the channel count is not among the columns a save writes.
    m_fields.channelCount->setEnabled(false);

    m_fields.arming = new QCheckBox(GetLangText(11100), this);
    m_fields.arming->setGeometry(FixedDialogUnitRect(13, 131, 200, 10));
    AddPageLabel(this, 11101, kLeftLabel, 153, kLabelWidth);
    m_fields.armingSchedule = List(this, kLeftField, 152, kFieldWidth);

    m_fields.playSound = new QCheckBox(GetLangText(10742), this);
    m_fields.playSound->setGeometry(FixedDialogUnitRect(13, 197, 300, 10));
    AddPageLabel(this, 10743, kLeftLabel, 220, kLabelWidth);
    // The width is 378 - 95 = 283 units, which leaves a gap of 4 before the browse button at 382.
    m_fields.soundFile = Edit(this, kLeftField, 216, 378 - kLeftField);
    m_fields.browse = new QPushButton(QStringLiteral("..."), this);
    m_fields.browse->setGeometry(FixedDialogUnitRect(382, 216, 37, 14));
    AddPageLabel(this, 10744, kLeftLabel, 240, kLabelWidth);
    m_fields.duration = List(this, kLeftField, 238, 276 - kLeftField);
    AddPageLabel(this, 10269, 280, 239, 40);
    m_fields.applyToAll = new QPushButton(GetLangText(11144), this);
    m_fields.applyToAll->setGeometry(FixedDialogUnitRect(323, 237, 95, 14));

    m_fields.save = new QPushButton(GetLangText(10295), this);
    m_fields.save->setGeometry(FixedDialogUnitRect(163, 286, 100, 29));
    m_fields.save->setDefault(true);

    // The transfer server is chosen here too: without it no device could be put behind one.
    AddPageGroup(this, 11096, FixedDialogUnitRect(7, 318, 419, 24))->lower();
    AddPageLabel(this, 10547, 13, 328, 120);
    m_fields.transferServer = List(this, 140, 326, 153);
    m_fields.transferServer->addItem(GetLangText(kDirectText), 0);

    QStringList durations;
    // The entries come from one comma-separated text. Their order has to agree with RingTimeItem,
    // whose result is used as an index here, and each has to begin with its number, because
    // SelectedRingTime reads it back from the shown text.
    SplitByComma(durations, GetLangText(10619));
    m_fields.duration->addItems(durations);
    m_fields.duration->setCurrentIndex(2);

    // The order matters: DeviceTypeItem returns a position in this list, 0 to 3, so an entry added
    // or moved here needs the same change there.
    m_fields.deviceType->addItems({GetLangText(10617), GetLangText(10618), GetLangText(11218), QStringLiteral("HISIIPC")});
    m_fields.deviceType->setCurrentIndex(1);
    FitComboEntries(*m_fields.deviceType, font());
    m_fields.deviceType->setEnabled(false);

    connect(m_fields.save, &QPushButton::clicked, this, [this] { SaveDevice(); });
    // The clicked signal comes from the operator only; setChecked does not emit it. Loading a
    // device can therefore set the box without running the toggle below.
    connect(m_fields.arming, &QCheckBox::clicked, this, [this] { OnDefenceClicked(); });
    connect(m_fields.browse, &QPushButton::clicked, this, [this] { BrowseSoundFile(); });
    connect(m_fields.applyToAll, &QPushButton::clicked, this, [this] { ApplyOfflineToAll(); });
}

void TServerInfoDlg::keyPressEvent(QKeyEvent* event) {
    // Enter in a field presses the default button, as in the dialog the page sits in.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SaveDevice();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TServerInfoDlg::SelectDevice(CIDevice* device) {
    // Forgetting the device also makes a later SaveDevice return false at once.
    if (!device) {
        hide();
        m_device = nullptr;
        return true;
    }
    // Must be set before LoadDevice, which takes the row's DevID from it.
    m_device = device;
    QComboBox* schedules = m_fields.armingSchedule;
    // The schedules are read again for each selection, so ones added or removed since the last
    // device was shown are taken into account. The first entry carries 0, the value stored for a
    // device without a schedule.
    schedules->clear();
    schedules->addItem(GetLangText(kNoScheduleText), 0);
    schedules->setCurrentIndex(0);
    schedules->setEnabled(false);
    // The entries have to be there before LoadDevice looks for the row's ScheduleID among them;
    // otherwise every device would show no schedule.
    LoadScheduleList();
    show();
    LoadDevice();
    return true;
}

void TServerInfoDlg::LoadScheduleList() {
    // A query that did not open adds nothing, and the list keeps its single "no schedule" entry.
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [TimeSchedule] order by ID asc"));
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext())
        m_fields.armingSchedule->addItem(VariantToString(rows.Field("Name")), VariantToInt(rows.Field("ID")));
}

// Copies the row into the fields and then records the form as the reference for the next save. The
// order inside counts: the fields and m_arming come first, the snapshot after them.
void TServerInfoDlg::LoadDevice() {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [DevMng] where DevID =?"), {m_device->GetID()});
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext()) {
        // Texts with a length limit go through SetLimitedText with the same limit the field was
        // created with.
        SetLimitedText(m_fields.name, VariantToString(rows.Field("ServerName")), kNameChars);
        m_fields.address->setText(VariantToString(rows.Field("DevIP")));
        m_fields.devicePort->setText(VariantToString(rows.Field("DevPort")));
        SetLimitedText(m_fields.userName, VariantToString(rows.Field("LoginName")), kUserNameChars);
        SetLimitedText(m_fields.password, VariantToString(rows.Field("LoginPsw")), kPasswordChars);
        m_fields.channelCount->setText(VariantToString(rows.Field("ChannelNum")));
        m_fields.httpPort->setText(VariantToString(rows.Field("HttpPort")));
        const int areaId = VariantToInt(rows.Field("AreaID"));
        // Set before ReadFields below, which takes the arming state from this member and not from
        // the check box.
        m_arming = VariantToInt(rows.Field("IsDefence"));
        m_address = m_fields.address->text();

        // A negative result means that the list has no entry for this type and model; the
        // selection then stays as it is. The type is not written by a save, so this affects the
        // display only.
        const int typeItem = DeviceTypeItem(VariantToInt(rows.Field("nType")), VariantToInt(rows.Field("DevModel")));
        if (typeItem >= 0) m_fields.deviceType->setCurrentIndex(typeItem);

        // A schedule that is gone shows (and is saved) as "no schedule".
        if (!SelectByData(m_fields.armingSchedule, VariantToInt(rows.Field("ScheduleID"))))
            m_fields.armingSchedule->setCurrentIndex(0);
        m_fields.armingSchedule->setEnabled(m_arming != 0);

        m_fields.playSound->setChecked(VariantToInt(rows.Field("ProcOffline")) == 1);
        // A row without a sound file shows the default one. Since a save writes what the field
        // holds, the next save stores that default in the row.
        QString soundFile = VariantToString(rows.Field("SoundFile"));
        m_fields.soundFile->setText(soundFile.isEmpty() ? DefaultOfflineSoundFile() : soundFile);

        // A ring time the list does not offer keeps the list's selection.
        const int ringItem = RingTimeItem(VariantToInt(rows.Field("RingTime")));
        if (ringItem >= 0) m_fields.duration->setCurrentIndex(ringItem);

        m_fields.arming->setChecked(m_arming == 1);
        // Taken through the same function the save uses, so a form nobody touched compares equal
        // to it and restarts no stream.
        m_loaded = ReadFields();
        // Kept apart from the list, because SelectedTransferServer falls back on it when the
        // stored server has no entry.
        m_loadedTransferServer = VariantToInt(rows.Field("VtduID"));
        FillTransferServers(m_loadedTransferServer);

        Recordset area = OpenRecordset(QStringLiteral("SELECT * FROM [AreaMng] where AreaID=?"), {areaId});
        for (; area.IsOpen() && !area.IsEOF(); area.MoveNext())
            m_fields.areaName->setText(VariantToString(area.Field("AreaName")));
    }
    update();
}

// Rebuilds the list from the transfer server cache and selects the stored server. With servers 3
// and 5 cached and 5 stored, the items carry 0, 3 and 5 and index 2 is selected; with 5 not
// cached, the index stays -1.
void TServerInfoDlg::FillTransferServers(int loadedVtduId) {
    QComboBox* list = m_fields.transferServer;
    list->clear();
    list->addItem(GetLangText(kDirectText), 0);
    // Qt selects the first item added to an empty list, which would look like a choice of the
    // direct connection. Clearing the selection lets -1 mean that the stored server was not found.
    list->setCurrentIndex(-1);
    const int count = g_VtduMgr.GetCount();
    for (int i = 0; i < count; ++i) {
        VtduInfo server;
        // GetAt answers 0 for success; an entry that could not be read is left out.
        if (g_VtduMgr.GetAt(i, &server) != 0) continue;
        list->addItem(AnsiToWide(server.SvrName), server.SvrID);
        if (loadedVtduId != 0 && loadedVtduId == server.SvrID) list->setCurrentIndex(list->count() - 1);
    }
    if (loadedVtduId == 0) list->setCurrentIndex(0);
}

// The click has already changed the box by itself, so m_arming is flipped and the box is then set
// from it, which keeps the two in step. Disarming also drops the schedule to "no schedule"; arming
// again does not bring the former one back.
void TServerInfoDlg::OnDefenceClicked() {
    m_arming = m_arming ? 0 : 1;
    m_fields.arming->setChecked(m_arming == 1);
    if (m_arming == 0) m_fields.armingSchedule->setCurrentIndex(0);
    m_fields.armingSchedule->setEnabled(m_arming == 1);
}

// Takes the form as it stands, without testing it. The schedule, the transfer server and the ring
// time are not part of Values: they are read from their lists separately, so a change to one of
// them is not seen by comparing Values.
TServerInfoDlg::Values TServerInfoDlg::ReadFields() const {
    Values values;
    values.name = m_fields.name->text();
    values.address = m_fields.address->text();
    values.devicePort = m_fields.devicePort->text();
    values.userName = m_fields.userName->text();
    values.password = m_fields.password->text();
    values.httpPort = m_fields.httpPort->text();
    values.soundFile = m_fields.soundFile->text();
    values.arming = m_arming;
    values.playSound = m_fields.playSound->isChecked() ? 1 : 0;
    return values;
}

// ui-text-ids: 10049 10122 10701 10292 11127 10812 10063 10060 10062 10820 10075 10009 10010 11159
int TServerInfoDlg::CheckFields(const Values& v) {
    // Turns the number from FirstRefusal into a message box. Row n - 1 of the table belongs to
    // refusal n, so a new test needs its row at the same position. Refusal 2, for example, uses
    // row 1: message 10701 with the field label 10538 put before it, under caption 10292.
    struct Refusal {
        int messageCode;
        int prefixCode;  // a field label put before the message, 0 for none
        int captionCode;
    };
    static const Refusal kRefusals[] = {
        {10049, 0, 10122}, {10701, 10538, 10292}, {11127, 0, 10292}, {10812, 0, 10292}, {10063, 0, 10060},
        {10062, 0, 10060}, {10820, 0, 10122},     {10075, 0, 10060}, {10062, 0, 10060}, {10009, 0, 10122},
        {10701, 10542, 10292}, {10010, 0, 10122}, {10701, 10543, 10292}, {11159, 0, 10122},
    };
    const int failed = FirstRefusal(v);
    if (failed == 0) return 0;
    const Refusal& refusal = kRefusals[failed - 1];
    QString message = GetLangText(refusal.messageCode);
    if (refusal.prefixCode) message.prepend(GetLangText(refusal.prefixCode));
    MyMessageBox(message, GetLangText(refusal.captionCode), MB_OK, this).DoModal();
    return failed;
}

// The tests run in a fixed order and the first failure wins, so the operator sees one message per
// attempt. Each number returned is a position in the table of CheckFields.
int TServerInfoDlg::FirstRefusal(const Values& v) {
    if (v.name.isEmpty()) return 1;
    if (HasForbiddenChar(v.name)) return 2;
    if (v.name.size() > kNameChars) return 3;
    // Compares with the cached objects, channels included, and leaves out the device being edited,
    // so saving under an unchanged name is not refused on its own account.
    if (IsNameUsed(v.name)) return 4;
    // Anything but a plain host name or IP address counts as no address: the address becomes
    // part of record folder and file names.
    if (v.address.isEmpty() || !IsPlainHostAddress(v.address)) return 5;
    if (!IsDevicePortText(v.devicePort)) return 6;
    // Asked only once the address and port have passed their own tests. The device's ID goes along
    // to tell its own row from the others.
    if (TAddServerDlg::IsDeviceAddressUsed(v.address, v.devicePort, m_device->GetID())) return kAddressTaken;
    if (v.httpPort.isEmpty()) return 8;
    if (!IsPortTextInRange(v.httpPort)) return 9;
    if (v.userName.isEmpty()) return 10;
    if (HasForbiddenChar(v.userName)) return 11;
    if (v.password.isEmpty()) return 12;
    if (HasForbiddenChar(v.password)) return 13;
    // The sound file is required only while the sound is switched on; with it off, an empty path
    // may be saved.
    if (v.playSound == 1 && v.soundFile.isEmpty()) return 14;
    return 0;
}

int TServerInfoDlg::SelectedTransferServer() const {
    // A stored server the cache does not hold has no item: it is kept as it was.
    const QComboBox* list = m_fields.transferServer;
    // The index is -1 when FillTransferServers found no entry for the stored server and the
    // operator chose none. Returning 0 there would quietly turn the device into a directly
    // connected one at the next save.
    return list->currentIndex() < 0 ? m_loadedTransferServer : list->currentData().toInt();
}

int TServerInfoDlg::SelectedRingTime() const { return LeadingInt(m_fields.duration->currentText()); }

// Returns true only when the row was stored. The form is read once, so the values that were tested
// are the ones that get written, logged and compared.
bool TServerInfoDlg::SaveDevice() {
    if (!m_device) return false;
    // Remembered before the next lines replace it, for the case that the new address turns out to
    // be taken.
    const QString previousAddress = m_address;
    const Values values = ReadFields();
    m_address = values.address;
    if (const int refused = CheckFields(values)) {
        // Only this refusal resets a field. After the others the form keeps what was typed, so the
        // operator can correct it.
        if (refused == kAddressTaken) {
            m_address = previousAddress;
            m_fields.address->setText(previousAddress);
        }
        return false;
    }
    // Worked out once and passed on, so the number written to the row is also the one compared
    // with the loaded server afterwards.
    const int transferServer = SelectedTransferServer();
    // A row that was not stored changes nothing else: the object, the trees, the log and the
    // streams stay as they are, and so do the values as loaded.
    if (!WriteDeviceRow(values, transferServer)) return false;
    AfterDeviceSaved(values, transferServer);
    return true;
}

bool TServerInfoDlg::WriteDeviceRow(const Values& v, int transferServer) {
    // The values are bound by position: their order must follow the question marks, twelve columns
    // and then the DevID of the condition. A column added to the text needs its value at the same
    // place in the list.
    return ExecuteSQL(QStringLiteral("update DevMng set ServerName = ?,DevIP = ?, DevPort = ?,HttpPort = ?,LoginName = ?,"
                                     "\t\tLoginPsw = ?, IsDefence=?, ScheduleID=?,VtduID=?, ProcOffline=?,SoundFile=?, "
                                     "RingTime=? where DevID = ? "),
                      {v.name, v.address, v.devicePort, v.httpPort, v.userName, v.password, v.arming,
                       m_fields.armingSchedule->currentData().toInt(), transferServer, v.playSound, v.soundFile,
                       SelectedRingTime(), m_device->GetID()});
}

// event-text-ids: 10103
void TServerInfoDlg::AfterDeviceSaved(const Values& values, int transferServer) {
    // The update goes through the live tree when there is one and otherwise straight to the cache.
    // It comes first because the log text below takes the address and port from the device object.
    if (g_pDeviceTree) {
        g_pDeviceTree->UpdateDevice(m_device);
    } else if (g_pDeviceCache) {
        g_pDeviceCache->ReloadDevice(m_device);
    }
    // The configuration tree is touched only when the name really changed. It finds the item by
    // the device's tree key.
    if (values.name != m_loaded.name) RenameConfigTreeItem(m_owner, m_device->GetTreeKey(), values.name);

    // The log's detail field holds 255 characters; the notice shows what the log keeps.
    const QString text = QStringLiteral("%1%2 (%3_%4)")
                             .arg(ConfigPageEventText(10103), values.name, m_device->GetIP())
                             .arg(m_device->GetPort())
                             .left(tagLOG_EVENT::kDetailChars);
    // The log and the notification window get the same, already shortened text.
    LogServer().WriteLog(LOG_TYPE_PROGRAM, kOperationLog, text);
    ConfigPageNotify(0, text);

    // Compared before m_loaded is replaced below; afterwards old and new would be equal and no
    // stream would restart. The name, arming and sound settings are left out, so changing only
    // those does not interrupt the picture.
    const bool connectionChanged = values.address != m_loaded.address || values.devicePort != m_loaded.devicePort ||
                                   values.userName != m_loaded.userName || values.password != m_loaded.password ||
                                   values.httpPort != m_loaded.httpPort ||
                                   transferServer != m_loadedTransferServer;
    // The saved values become the new reference, so a second save without further edits does not
    // restart the streams again.
    m_loaded = values;
    m_loadedTransferServer = transferServer;
    if (connectionChanged) RestartDeviceChannels(m_device->GetTreeItem());
}

// The comparison is exact, including upper and lower case. Without a device cache there is nothing
// to compare with and the name counts as free.
bool TServerInfoDlg::IsNameUsed(const QString& name) {
    std::vector<CIDevice*> objects;
    if (g_pDeviceCache) g_pDeviceCache->GetAllDevices(0, objects);
    for (CIDevice* object : objects)
        // By object, not by identifier: a channel's ChannelID may equal this device's DevID.
        if (object != m_device && object->GetName() == name) return true;
    return false;
}

// Walks the item and everything below it, so it can be given a device or a single channel. A null
// item ends the walk at once, which covers a device that has no item in the live tree.
void TServerInfoDlg::RestartDeviceChannels(QTreeWidgetItem* item) {
    if (!item) return;
    // An item without an object is passed over, but its children are still visited.
    CIDevice* object = TBaseTree::ItemObject(item);
    if (object && object->IsChannel()) {
        // Every open stream restarts, whoever holds it, a failed one too: new login data is what
        // it may have been waiting for.
        if (object->HoldsAnyStream()) RestartChannelStream(object);
    }
    for (int i = 0; i < item->childCount(); ++i) RestartDeviceChannels(item->child(i));
}

void TServerInfoDlg::BrowseSoundFile() {
    OpenFileDialog dialog(QStringLiteral("(*.wav) (*.wav)"), GetProgramDir() + QStringLiteral("Sound/Alarm1.wav"), this);
    // A cancelled dialog leaves the field as it was. The chosen path reaches the database only
    // with a save or with "apply to all".
    if (dialog.DoModal()) m_fields.soundFile->setText(dialog.Path());
}

// Uses the sound settings as they stand on the form, saved or not, and leaves the other fields
// unsaved. Only the missing sound file is tested, because the other fields play no part here.
void TServerInfoDlg::ApplyOfflineToAll() {
    const Values values = ReadFields();
    if (values.playSound == 1 && values.soundFile.isEmpty()) {
        MyMessageBox(GetLangText(11159), GetLangText(10122), MB_OK, this).DoModal();
        return;
    }
    const int ringTime = SelectedRingTime();
    std::vector<CIDevice*> objects;
    if (g_pDeviceCache) g_pDeviceCache->GetAllDevices(0, objects);
    // Each object is handled on its own: a row that refuses the update is skipped and the rest
    // still get the values.
    for (CIDevice* object : objects) ApplyOfflineHandling(object, values.playSound, values.soundFile, ringTime);
}

int TServerInfoDlg::ApplyOfflineHandling(CIDevice* object, int playSound, const QString& soundFile, int ringTime) {
    // A channel has no DevMng row: its ChannelID would name whichever device has that number.
    // It takes the values in memory only.
    if (!object->IsChannel() &&
        !ExecuteSQL(QStringLiteral("update DevMng set  ProcOffline=?,SoundFile=?, RingTime=? where DevID = ? "),
                    {playSound, soundFile, ringTime, object->GetID()}))
        return 0;
    // Reached for a device only after its row was written, so a refused update leaves the object
    // agreeing with the database.
    object->SetProcOffline(playSound);
    object->SetSoundFile(soundFile);
    object->SetRingTime(ringTime);
    return 1;
}
