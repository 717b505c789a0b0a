/*
 * Runs the form that adds one device by hand, from proposed values to stored rows and live
 * objects. The constructor builds the controls and their first values; the caller then sets the
 * area and tree members, and the first show fills in what depends on them. OK reads the fields
 * into one input, has the shared rules look for a refusal, stores the rows in a transaction and
 * only then makes the objects from those rows. A refusal or a failed step leaves the dialog open
 * with its fields as typed.
 */
#include "config/TAddServerDlg.h"

#include "Style/CMyStatic.h"
#include "config/DefaultDeviceLogin.h"
#include "config/PropertyPageRules.h"
#include "config/StoredDeviceRegistration.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/DeviceRowReader.h"
#include "devices/DeviceRowSet.h"
#include "devices/TDeviceCache.h"
#include "foundation/DbAccess.h"
#include "foundation/DbTransaction.h"
#include "foundation/DialogUnits.h"
#include "platform/Trace.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "trees/TConfigTree.h"
#include "trees/TVelTree.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {
// Positions are in dialog units: a left and a right column, each with a label and a field.
constexpr int kLeftLabel = 16, kLeftField = 72, kRightLabel = 208, kRightField = 276, kFieldWidth = 110;
constexpr int kFirstRow = 22, kRowStep = 19;
constexpr int kDefaultDevicePort = 554;
const char* const kDefaultHttpPort = "80";
const char* const kDefaultPlaybackPort = "5000";

// Row 0 starts at 22 and row 5 at 22 + 5 * 19 = 117, inside the group that ends at 139.
int RowTop(int row) { return kFirstRow + row * kRowStep; }

// With maxLength 0 the field keeps QLineEdit's own limit.
QLineEdit* Field(QWidget* parent, int textCode, bool left, int row, int maxLength = 0) {
    auto* label = new QLabel(GetLangText(textCode), parent);
    label->setGeometry(DialogUnitRect(left ? kLeftLabel : kRightLabel, RowTop(row) + 2, 54, 10));
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(DialogUnitRect(left ? kLeftField : kRightField, RowTop(row), kFieldWidth, 13));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* List(QWidget* parent, int textCode, int row) {
    auto* label = new QLabel(GetLangText(textCode), parent);
    label->setGeometry(DialogUnitRect(kRightLabel, RowTop(row) + 2, 54, 10));
    auto* list = new QComboBox(parent);
    list->setGeometry(DialogUnitRect(kRightField, RowTop(row), kFieldWidth, 13));
    return list;
}

// Gives 0 when the text is no integer, so a caller that must tell that from a typed 0 has to pass
// ok.
int IntegerOf(const QString& text, bool* ok) { return text.trimmed().toInt(ok); }

// The column order here is the order of the value list in StoreRows; a column added to one must be
// added to the other at the same place.
const QString& DeviceRowSql() {
    static const QString sql = QStringLiteral(
        "insert into DevMng(AreaID,ServerName,DevIP,DevPort, HttpPort, BackPort, ChnLinkType ,nType, ChannelNum,DevModel, "
        "LoginName,LoginPsw,Desired, IsDefence,ScheduleID,VtduID) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

// Its ten values are bound by position in the channel loop of StoreRows.
const QString& ChannelRowSql() {
    static const QString sql = QStringLiteral(
        "insert into ChannelMng(DevID,ChNo,ChName,ChnLinkType,ChnHttpport,ChnRtspport,ChType,ProtocolType,StreamType, "
        "RecScheduleID) values(?,?,?,?,?,?,?,?,?,?)");
    return sql;
}
}  // namespace

TAddServerDlg::TAddServerDlg(QWidget* parent) : QDialog(parent) {
    setFixedSize(DialogUnitSize(404, 168));
    CreateControls();
    // The area name can't be filled in here, since the caller sets it after construction;
    // OnInitDialog does that.
    const DefaultDeviceLogin login = DefaultDeviceLogin::Load();
    m_fields.devicePort->setText(QString::number(kDefaultDevicePort));
    m_fields.httpPort->setText(QLatin1String(kDefaultHttpPort));
    m_fields.userName->setText(login.userName);
    m_fields.password->setText(login.password);
    m_fields.channelCount->setText(QStringLiteral("1"));
}

// ui-text-ids: 10537 10538 10539 10542 10543 10544 10546 10540 10076 10541 11200 11206 10293 10294 10560
void TAddServerDlg::CreateControls() {
    // Made first so that the controls created after it lie above it in the stacking order.
    auto* group = new CMyStatic(this);
    group->setTitle(GetLangText(10537));
    group->setGeometry(DialogUnitRect(7, 5, 390, 134));
    m_fields.name = Field(this, 10538, true, 0, kNameMaxChars);
    m_fields.address = Field(this, 10539, true, 1);
    m_fields.userName = Field(this, 10542, true, 2, kUserNameMaxChars);
    m_fields.password = Field(this, 10543, true, 3, kPasswordMaxChars);
    m_fields.password->setEchoMode(QLineEdit::Password);
    m_fields.areaName = Field(this, 10544, true, 4);
    // Shown for information only: the row is stored under m_areaId, whatever this text says.
    m_fields.areaName->setReadOnly(true);
    m_fields.deviceType = List(this, 10546, 0);
    m_fields.devicePort = Field(this, 10540, false, 1);
    m_fields.httpPort = Field(this, 10076, false, 2);
    m_fields.channelCount = Field(this, 10541, false, 3);
    m_fields.connectionMode = List(this, 11200, 4);
    m_fields.playbackPort = Field(this, 11206, false, 5);
    m_fields.ok = new QPushButton(GetLangText(10293), this);
    m_fields.ok->setGeometry(DialogUnitRect(276, 146, 52, 15));
    m_fields.ok->setDefault(true);
    m_fields.cancel = new QPushButton(GetLangText(10294), this);
    m_fields.cancel->setGeometry(DialogUnitRect(336, 146, 52, 15));
    // Kept for the LAN search, which takes over finding devices; hidden as it always was.
    m_fields.lanSearch = new QPushButton(GetLangText(10560), this);
    m_fields.lanSearch->setGeometry(DialogUnitRect(7, 146, 70, 15));
    m_fields.lanSearch->hide();
    connect(m_fields.ok, &QPushButton::clicked, this, &TAddServerDlg::OnConfirm);
    connect(m_fields.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // m_configTree is read at the click, not at connection time, because it is still null while
    // the constructor runs.
    connect(m_fields.lanSearch, &QPushButton::clicked, this, [this] {
        if (const auto& search = GetConfigTreeDialogs().runLanSearch) search(m_configTree);
    });
}

void TAddServerDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

// ui-text-ids: 10043 11201 11202 11203 11205 10617 10618 11218
void TAddServerDlg::OnInitDialog() {
    // Both the first show and OnConfirm come through here. A second pass would add every list item
    // again and reset the address and the chosen type.
    if (m_initialised) return;
    m_initialised = true;
    setWindowTitle(GetLangText(10043));
    m_fields.areaName->setText(m_areaName);
    m_fields.address->clear();
    for (int code : {11201, 11202, 11203, 11205}) m_fields.connectionMode->addItem(GetLangText(code));
    // Adding the first item to an empty combo box selects it, so the selection is cleared again:
    // no mode is chosen until a type calls for one.
    m_fields.connectionMode->setCurrentIndex(-1);
    m_fields.connectionMode->setEnabled(false);
    m_fields.playbackPort->setText(QLatin1String(kDefaultPlaybackPort));
    m_fields.playbackPort->setEnabled(false);
    QSignalBlocker block(m_fields.deviceType);
    // The position in this list is the argument of DeviceTypeAt, so the order of these five items
    // must match that table.
    for (int code : {10617, 10618, 11218}) m_fields.deviceType->addItem(GetLangText(code));
    m_fields.deviceType->addItem(QStringLiteral("HISIIPC"));
    m_fields.deviceType->addItem(QStringLiteral("PRIVATE_IPC"));
    m_fields.deviceType->setCurrentIndex(kDefaultDeviceType);
    // Connected after the default type is set, so OnTypeChanged doesn't run for it and the
    // constructor's channel count of 1 stays.
    connect(m_fields.deviceType, &QComboBox::currentIndexChanged, this, &TAddServerDlg::OnTypeChanged,
            Qt::UniqueConnection);
}

// Each change of type replaces the channel count, even one typed by hand, with the type's
// proposal. Types without a connection mode go back to index -1, which OnConfirm later hands to
// DeviceLinkType.
void TAddServerDlg::OnTypeChanged(int position) {
    const DeviceTypeEntry& type = DeviceTypeAt(position);
    m_fields.connectionMode->setEnabled(type.connectionMode);
    m_fields.playbackPort->setEnabled(type.connectionMode);
    m_fields.connectionMode->setCurrentIndex(type.connectionMode ? kProposedConnectionMode : -1);
    m_fields.channelCount->setText(QString::number(type.proposedChannels));
}

// Nothing is refused here: values are collected with flags that tell whether the numbers were
// valid. A device port of "70000" arrives as 70000 with devicePortIsNumber false, an empty one as
// 0 with the same flag.
AddDeviceInput TAddServerDlg::ReadFields() const {
    AddDeviceInput input;
    input.name = m_fields.name->text();
    input.address = m_fields.address->text();
    input.devicePort = IntegerOf(m_fields.devicePort->text(), nullptr);
    input.devicePortIsNumber = IsDevicePortText(m_fields.devicePort->text());
    input.httpPort = m_fields.httpPort->text();
    input.channelCount = IntegerOf(m_fields.channelCount->text(), &input.channelCountIsNumber);
    input.userName = m_fields.userName->text();
    input.password = m_fields.password->text();
    return input;
}

void TAddServerDlg::OnConfirm() {
    // Fills the lists if OK is run before the dialog was ever shown; the type and mode indexes
    // below depend on them.
    OnInitDialog();
    const AddDeviceInput input = ReadFields();
    AddDeviceLookups lookups;
    lookups.isNameUsed = &TAddServerDlg::IsDeviceNameUsed;
    // Wrapped in a lambda because a pointer to the function would lose the default for exceptDevId
    // and need three arguments.
    lookups.isAddressUsed = [](const QString& address, const QString& port) { return IsDeviceAddressUsed(address, port); };
    lookups.storedChannelRows = [] { return GetTableRowCount(QStringLiteral("ChannelMng")); };
    const AddDeviceRefusal refusal = FirstAddDeviceRefusal(input, lookups);
    // A check of 0 means no refusal. Otherwise only the first refusal is shown, its text made of
    // one or two parts.
    if (refusal.check != 0) {
        const QString message = GetLangText(refusal.text) + (refusal.textSuffix ? GetLangText(refusal.textSuffix) : QString());
        MyMessageBox(message, GetLangText(refusal.caption), MB_OK, this).DoModal();
        return;
    }
    const DeviceTypeEntry& type = DeviceTypeAt(m_fields.deviceType->currentIndex());
    const int linkType = DeviceLinkType(type.nType, m_fields.connectionMode->currentIndex());
    // Only a DEV_DVS row stores the playback port field; the other kinds get "0".
    const QString playbackPort = type.nType == DEV_DVS ? m_fields.playbackPort->text() : QStringLiteral("0");
    const int devId = StoreRows(input, type, linkType, playbackPort);
    if (devId < 0) return;  // the database layer has shown why; nothing was stored
    m_addedName = input.name;
    if (m_configTree && !RegisterDevice(devId)) return;
    accept();
}

int TAddServerDlg::StoreRows(const AddDeviceInput& in, const DeviceTypeEntry& type, int linkType,
                             const QString& playbackPort) {
    // The statements carry the password: only their shape is traced.
    VTRACE("insert into DevMng ... (%d channels)\n", in.channelCount);
    // Every return before Commit leaves the rows uncommitted, so a failing channel insert also
    // drops the device row.
    DbTransaction transaction(Database::Shared());
    // The insert returns the new DevID, which the channel rows need as their key; a negative value
    // means failure.
    const qint64 devId = ExecuteInsert(
        DeviceRowSql(), {m_areaId, in.name, in.address, in.devicePort, in.httpPort, playbackPort, linkType, type.nType,
                         in.channelCount, type.devModel, in.userName, in.password, QStringLiteral("1"), 0, 0, 0});
    if (devId < 0) return -1;
    // The same for every channel of the device, so it is worked out once before the loop.
    const ChannelRowValues channel = ChannelRowFor(type.nType, linkType);
    const QString prefix = GetLangText(10064);  // ui-text-ids: 10064
    // Channel numbers start at 1: a count of 4 stores ChNo 1 to 4, each with a name built from the
    // prefix and its number.
    for (int number = 1; number <= in.channelCount; ++number) {
        if (ExecuteInsert(ChannelRowSql(), {int(devId), number, ProposedChannelName(prefix, number), channel.linkType,
                                            in.httpPort, QString::number(in.devicePort), 2001, QStringLiteral("1"),
                                            channel.streamType, QStringLiteral("0")}) < 0)
            return -1;
    }
    return transaction.Commit() ? int(devId) : -1;
}

bool TAddServerDlg::RegisterDevice(int devId) {
    // Checked first because RegisterStoredDevice also returns null without a live tree, and that
    // would look like a failure and keep the dialog open.
    if (!g_pDeviceTree) return true;  // no live tree in this run: the rows show at the next start
    m_addedDevice = RegisterStoredDevice(m_configTree, devId);
    return m_addedDevice != nullptr;
}

// With the default of 0 the row to skip is DevID 0; a caller checking a device already stored
// passes its DevID, so that it doesn't clash with itself.
bool TAddServerDlg::IsDeviceAddressUsed(const QString& address, const QString& port, int exceptDevId) {
    bool isNumber = false;
    const int portNumber = port.trimmed().toInt(&isNumber);
    if (!isNumber) return false;  // the port's own check refuses it
    return GetRecordCount(QStringLiteral("select DevID from DevMng where DevIP = ? and CAST(DevPort AS INTEGER) = ? "
                                         "and DevID <> ?"),
                          {address, portNumber, exceptDevId}) > 0;
}

// Looks at the objects in memory, not at the rows, and compares case-sensitively. Without a cache
// no name counts as used.
bool TAddServerDlg::IsDeviceNameUsed(const QString& name) {
    if (!g_pDeviceCache) return false;
    std::vector<CIDevice*> objects;
    g_pDeviceCache->GetAllDevices(0, objects);
    for (CIDevice* object : objects)
        if (object->GetName() == name) return true;
    return false;
}
