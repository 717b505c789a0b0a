/*
 * Shows one channel's settings and saves them. SetChannel fills the lists and then loads the
 * ChannelMng row; the loaded values stay beside the controls as a baseline. OnModify checks the
 * name, writes the row, and only then lets AfterChannelSaved update the tree or cache, write the
 * log and restart a running stream if its values differ from the baseline. Choices are stored as
 * list positions, so the order of the entries is part of the data. A separate button writes the
 * chosen stream type to every channel row.
 */
#include "config/CChannelInfoDlg.h"

#include "Style/CColorStatic.h"
#include "Style/TextFit.h"
#include "config/ChannelRestart.h"
#include "config/ConfigPageHooks.h"
#include "config/PageLook.h"
#include "config/PropertyPageRules.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/DbErrorReport.h"
#include "foundation/DialogUnits.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/WinTypes.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtCore/QHash>
#include <algorithm>
#include <vector>

namespace {
constexpr int kOperationLog = 10003;
// ui-text-ids: 10799 10739
constexpr int kNoPlanText = 10799;
constexpr int kNoScheduleText = 10739;
// A channel stored with this link type is shown without the port and link type controls.
constexpr int kLinkTypeWithoutControls = 3;
constexpr int kNameChars = 32;
// Labels start at 18 units and reach the fields, wide enough for "Transport protocol".
constexpr int kLabelWidth = 80, kFieldX = 100;

// Entries are added in the order of the codes, and that order must stay: the position of an entry,
// not its text, is what gets stored.
QComboBox* List(QWidget* page, int left, int top, std::initializer_list<int> codes = {}) {
    auto* list = new QComboBox(page);
    list->setGeometry(FixedDialogUnitRect(left, top, 120, 13));
    for (int code : codes) list->addItem(GetLangText(code));
    return list;
}

// Reads the table once and appends each name to all the given lists, so they keep the same
// positions. Entries already there stay in front, and a query that did not open adds nothing.
void FillFromTable(const QString& sql, std::initializer_list<QComboBox*> lists) {
    Recordset rows = OpenRecordset(sql);
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext()) {
        const QString name = VariantToString(rows.Field("Name"));
        for (QComboBox* list : lists) list->addItem(name);
    }
}

// A stored position that the list has no entry for leaves it without a selection.
void SelectPosition(QComboBox* list, int position) {
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}
}  // namespace

// ui-text-ids: 10388 10389 10390 10391 10392 10393 10394 10396 10399 10410 11058 10411 10412 10413
// ui-text-ids: 10414 10415 10416 10417 10418 10567 11200 11201 11202 11203 11205 10295 11144
CChannelInfoDlg::CChannelInfoDlg(QWidget* parent) : QWidget(parent) {
    FillPageBackground(this);
    CreateControls();
    hide();
}

void CChannelInfoDlg::CreateControls() {
    AddPageGroup(this, 10388, FixedDialogUnitRect(7, 7, 409, 320), RGB(174, 221, 225));
    AddPageGroup(this, 10391, FixedDialogUnitRect(12, 58, 398, 58));
    AddPageGroup(this, 10417, FixedDialogUnitRect(12, 122, 398, 38));
    AddPageGroup(this, 10411, FixedDialogUnitRect(12, 166, 398, 38));

    QLabel* numberLabel = AddPageLabel(this, 10389, 18, 22, kLabelWidth);
    m_fields.channelNo = new QLineEdit(QStringLiteral("1"), this);
    m_fields.channelNo->setGeometry(FixedDialogUnitRect(kFieldX, 20, 120, 13));
    m_fields.channelNo->setEnabled(false);
    QLabel* nameLabel = AddPageLabel(this, 10390, 18, 40, kLabelWidth);
    m_fields.name = new QLineEdit(this);
    m_fields.name->setGeometry(FixedDialogUnitRect(kFieldX, 38, 120, 13));
    m_fields.name->setMaxLength(kNameChars);

    QLabel* protocolLabel = AddPageLabel(this, 10392, 18, 74, kLabelWidth);
    m_fields.protocol = List(this, kFieldX, 72, {10393, 10394});
    m_fields.protocol->setCurrentIndex(0);
    QLabel* streamLabel = AddPageLabel(this, 10396, 18, 94, kLabelWidth);
    m_fields.streamType = List(this, kFieldX, 92, {10399, 10410, 11058});
    m_fields.streamType->setCurrentIndex(0);
    m_fields.applyToAll = new QPushButton(GetLangText(11144), this);
    m_fields.applyToAll->setGeometry(FixedDialogUnitRect(228, 91, 95, 14));

    QLabel* scheduleLabel = AddPageLabel(this, 10418, 18, 140, kLabelWidth);
    m_fields.recSchedule = List(this, kFieldX, 138);
    QLabel* motionLabel = AddPageLabel(this, 10413, 18, 184, kLabelWidth);
    m_fields.plans[PLAN_MOTION] = List(this, kFieldX, 182);
    // Alarm input, video loss and camera cover keep their plans, but the page does not offer them.
    const int hiddenLabels[] = {10416, 10414, 10415, 10412};
    for (int code : hiddenLabels) AddPageLabel(this, code, 18, 184)->hide();
    // The hidden lists are still filled, loaded and read like the motion list, because a save
    // writes all four plan columns. Without them the plans that are not offered would have no
    // value to write back.
    for (int plan = PLAN_ALARM_INPUT; plan < PLAN_COUNT; ++plan) {
        m_fields.plans[plan] = List(this, kFieldX, 182);
        m_fields.plans[plan]->hide();
    }

    m_fields.rtspPortLabel = AddPageLabel(this, 10567, 18, 216, kLabelWidth);
    m_fields.rtspPort = new QLineEdit(this);
    m_fields.rtspPort->setGeometry(FixedDialogUnitRect(kFieldX, 214, 110, 13));
    m_fields.linkTypeLabel = AddPageLabel(this, 11200, 216, 216, 78);
    m_fields.linkType = List(this, 296, 214);
    // Narrower than the 120 units List gives: from 296 the box ends at 408, inside the outer frame
    // that ends at 416, where 120 units would reach the frame itself.
    m_fields.linkType->resize(FixedDialogUnitRect(0, 0, 112, 13).size());

    // The rows' labels share one width, wide enough for the longest of the language, so none is
    // written smaller than the others.
    WidenLabelColumn({{numberLabel, m_fields.channelNo},
                      {nameLabel, m_fields.name},
                      {protocolLabel, m_fields.protocol},
                      {streamLabel, m_fields.streamType},
                      {scheduleLabel, m_fields.recSchedule},
                      {motionLabel, m_fields.plans[PLAN_MOTION]}});
    // The column may have moved and narrowed the motion list, so the hidden lists, which were
    // placed before that, take over its final place.
    for (int plan = PLAN_ALARM_INPUT; plan < PLAN_COUNT; ++plan)
        m_fields.plans[plan]->setGeometry(m_fields.plans[PLAN_MOTION]->geometry());

    m_fields.modify = new QPushButton(GetLangText(10295), this);
    m_fields.modify->setGeometry(FixedDialogUnitRect(160, 290, 100, 22));
    m_fields.modify->setDefault(true);
    // Hidden until a loaded row shows that its link type uses them.
    ShowLinkControls(false);

    connect(m_fields.modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_fields.applyToAll, &QPushButton::clicked, this, [this] { OnApplyStreamTypeToAll(); });
}

void CChannelInfoDlg::ShowLinkControls(bool show) {
    m_fields.rtspPort->setVisible(show);
    m_fields.rtspPortLabel->setVisible(show);
    m_fields.linkType->setVisible(show);
    m_fields.linkTypeLabel->setVisible(show);
}

// Null empties and hides the page and forgets the channel, after which OnModify and LoadChannelRow
// do nothing. Otherwise the lists must be filled before the row is loaded, since a position can
// only be selected once its entry exists.
void CChannelInfoDlg::SetChannel(CIDevice* channel) {
    if (!channel) {
        hide();
        m_fields.recSchedule->clear();
        for (QComboBox* list : m_fields.plans) list->clear();
        m_channel = nullptr;
        return;
    }
    m_channel = channel;
    show();
    FillLists();
    LoadChannelRow();
}

// Rebuilds the lists from the tables so that plans and schedules added or removed since the last
// channel show up. Each starts with its "none" entry at position 0, so the first table row in ID
// order is position 1, the second position 2.
void CChannelInfoDlg::FillLists() {
    for (QComboBox* list : m_fields.plans) {
        list->clear();
        list->addItem(GetLangText(kNoPlanText));
    }
    m_fields.recSchedule->clear();
    m_fields.recSchedule->addItem(GetLangText(kNoScheduleText));
    m_fields.linkType->clear();
    for (int code : {11201, 11202, 11203, 11205}) m_fields.linkType->addItem(GetLangText(code));
    FillPlanLists();
    FillScheduleList();
    for (QComboBox* list : m_fields.plans) list->setCurrentIndex(0);
    m_fields.recSchedule->setCurrentIndex(0);
}

void CChannelInfoDlg::FillPlanLists() {
    FillFromTable(QStringLiteral("SELECT * FROM [trigger] order by ID asc"),
                  {m_fields.plans[0], m_fields.plans[1], m_fields.plans[2], m_fields.plans[3]});
}

void CChannelInfoDlg::FillScheduleList() {
    FillFromTable(QStringLiteral("SELECT * FROM [TimeSchedule] order by ID asc"), {m_fields.recSchedule});
}

// Takes the row's raw values into the baseline and then selects them in the lists. A value without
// an entry leaves its list unselected but survives in the baseline, from where Position returns
// it. When the row cannot be read, the function returns before it changes any control.
void CChannelInfoDlg::LoadChannelRow() {
    if (!m_channel) return;
    Recordset row = OpenRecordset(QStringLiteral("SELECT * FROM [ChannelMng] where ChannelID =?"), {m_channel->GetID()});
    if (!row.IsOpen() || row.IsEOF()) return;
    ShowLinkControls(false);
    m_loaded.linkType = VariantToInt(row.Field("ChnLinkType"));
    m_loaded.rtspPort = VariantToInt(row.Field("ChnRtspport"));
    SelectPosition(m_fields.linkType, m_loaded.linkType);
    m_fields.rtspPort->setText(QString::number(m_loaded.rtspPort));
    // Both controls were hidden above, so a link type 3 channel does not keep the ones shown for
    // the channel before it.
    if (m_loaded.linkType != kLinkTypeWithoutControls) ShowLinkControls(true);

    m_channelId = VariantToString(row.Field("ChannelID"));
    m_devId = VariantToInt(row.Field("DevID"));
    m_fields.channelNo->setText(VariantToString(row.Field("ChNo")));
    SetLimitedText(m_fields.name, VariantToString(row.Field("ChName")), kNameChars);
    m_loaded.protocol = VariantToInt(row.Field("ProtocolType"));
    m_loaded.streamType = VariantToInt(row.Field("StreamType"));
    m_loadedPlans[PLAN_MOTION] = VariantToInt(row.Field("TriggerID_md"));
    m_loadedPlans[PLAN_ALARM_INPUT] = VariantToInt(row.Field("TriggerID_input"));
    m_loadedPlans[PLAN_VIDEO_LOST] = VariantToInt(row.Field("TriggerID_vlost"));
    m_loadedPlans[PLAN_SHELTER] = VariantToInt(row.Field("TriggerID_shelter"));
    m_loadedSchedule = VariantToInt(row.Field("RecScheduleID"));

    SelectPosition(m_fields.protocol, m_loaded.protocol);
    SelectPosition(m_fields.streamType, m_loaded.streamType);
    for (int plan = 0; plan < PLAN_COUNT; ++plan) SelectPosition(m_fields.plans[plan], m_loadedPlans[plan]);
    SelectPosition(m_fields.recSchedule, m_loadedSchedule);
    update();
}

// Looks only at the channels of the same device, so two devices may use the same name. The
// channel's own row is left out; otherwise saving with an unchanged name would be refused. The
// comparison is exact, including upper and lower case.
bool CChannelInfoDlg::IsChannelNameUsed(const QString& name, int devId, int channelId) {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [ChannelMng] where DevID =? and ChannelID <> ? order by  ChNo"),
                                   {devId, channelId});
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext())
        if (VariantToString(rows.Field("chName")) == name) return true;
    return false;
}

// ui-text-ids: 10813 10122 10701 10292 11127 10811 10812
bool CChannelInfoDlg::CheckName(const QString& name) {
    QString message;
    int caption = 10292;
    // The first failing test decides the message and ends the checks, with the database lookup
    // last, so it runs only for a name that is otherwise acceptable.
    if (name.isEmpty()) {
        message = GetLangText(10813);
        caption = 10122;
    } else if (HasForbiddenChar(name)) {
        message = GetLangText(10390) + GetLangText(10701);
    } else if (name.size() > kNameChars) {
        message = GetLangText(11127);
    } else if (IsChannelNameUsed(name, m_devId, m_channelId.toInt())) {
        message = QStringLiteral("%1 %2\n%3").arg(GetLangText(10811), GetLangText(10390), GetLangText(10812));
        caption = 10122;
    } else {
        return true;
    }
    MyMessageBox(message, GetLangText(caption), MB_OK, this).DoModal();
    return false;
}

// Keeps a stored value the list cannot show. A stored stream type of 7 has no entry among the
// three, so the list stands at -1 and the save writes 7 back instead of -1.
int CChannelInfoDlg::Position(const QComboBox* list, int loaded) {
    return list->currentIndex() < 0 ? loaded : list->currentIndex();
}

// Returns true only once the row is stored; no channel, a refused name or a failed update gives
// false and leaves the baseline as it was.
bool CChannelInfoDlg::OnModify() {
    if (!m_channel) return false;
    const QString name = m_fields.name->text();
    if (!CheckName(name)) return false;

    // Read before the row and the channel object are updated, so AfterChannelSaved can still tell
    // whether the schedule changed.
    const int oldSchedule = m_channel->GetRecScheduleID();
    StreamValues values;
    // The port and link type are read even while their controls are hidden; they then still hold
    // the loaded values, so the update writes those back unchanged.
    values.protocol = Position(m_fields.protocol, m_loaded.protocol);
    values.streamType = Position(m_fields.streamType, m_loaded.streamType);
    values.rtspPort = LeadingInt(m_fields.rtspPort->text());
    values.linkType = Position(m_fields.linkType, m_loaded.linkType);
    int plans[PLAN_COUNT];
    for (int plan = 0; plan < PLAN_COUNT; ++plan) plans[plan] = Position(m_fields.plans[plan], m_loadedPlans[plan]);
    const int schedule = Position(m_fields.recSchedule, m_loadedSchedule);

    const bool stored = ExecuteSQL(
        QStringLiteral("update ChannelMng set ChName = ?,ProtocolType = ?,StreamType = ?, \t\t\t\t  RecScheduleID = ?,"
                       "ChnRtspport = ?,ChnLinkType = ?,TriggerID_md = ?,TriggerID_input = ?,TriggerID_vlost = ?, "
                       "TriggerID_shelter = ? where ChannelID = ?"),
        {name, values.protocol, values.streamType, schedule, values.rtspPort, values.linkType, plans[PLAN_MOTION],
         plans[PLAN_ALARM_INPUT], plans[PLAN_VIDEO_LOST], plans[PLAN_SHELTER], m_channel->GetID()});
    // A row that was not stored changes nothing else: no rename, log or stream change.
    if (!stored) return false;
    // Plans and schedule become the new baseline here. The stream values do not yet, because
    // AfterChannelSaved must first compare them with the old ones.
    std::copy(std::begin(plans), std::end(plans), std::begin(m_loadedPlans));
    m_loadedSchedule = schedule;
    AfterChannelSaved(name, values, oldSchedule, schedule);
    return true;
}

// event-text-ids: 10104
void CChannelInfoDlg::AfterChannelSaved(const QString& name, const StreamValues& values, int oldSchedule,
                                        int newSchedule) {
    // The tree does the update when there is one; the cache is asked directly only without a tree,
    // so the channel is not refreshed twice.
    if (g_pDeviceTree) {
        g_pDeviceTree->UpdateChannel(m_channel);
    } else if (g_pDeviceCache) {
        g_pDeviceCache->ReloadChannel(m_channel);
    }
    RenameConfigTreeItem(m_owner, m_channel->GetTreeKey(), name);
    ConfigPageReloadGroups();

    CIDevice* device = m_channel->GetParent();
    // A channel without a parent device is logged with an empty address and port 0. The text is
    // cut to the length a log detail may have, and the page's notice uses the same cut text.
    const QString text = QStringLiteral("%1%2(%3_%4)_CH%5")
                             .arg(ConfigPageEventText(10104), name, device ? device->GetIP() : QString())
                             .arg(device ? device->GetPort() : 0)
                             .arg(m_channel->GetChannelNo())
                             .left(tagLOG_EVENT::kDetailChars);
    LogServer().WriteLog(LOG_TYPE_PROGRAM, kOperationLog, text);
    ConfigPageNotify(0, text);

    // Must be worked out before the next line makes the saved values the baseline, or no change
    // would ever be seen. Taking the new baseline before the early return below keeps it right for
    // a channel without a stream too.
    const bool changed = !(values == m_loaded);
    m_loaded = values;
    // With no stream held there is nothing to restart or to bring in line with the schedule.
    if (!m_channel->HoldsAnyStream()) return;
    if (changed) {
        // The schedule change, if any, waits for the main frame's next schedule scan.
        RestartChannelStream(m_channel);
    } else if (newSchedule != oldSchedule) {
        // Reached only when the schedule is the one thing that changed for the stream; the
        // connection then stays up and just the recording is adjusted.
        FollowScheduleChange(newSchedule);
    }
}

void CChannelInfoDlg::FollowScheduleChange(int newSchedule) {
    const bool active = ConfigPageIsInSchedule(newSchedule);
    const bool recording = m_channel->IsRecordStreamRecording() != 0;
    // The hook is a toggle, so it is called only when the states differ: schedule active but not
    // recording, or recording outside the schedule. Calling it when they agree would turn the
    // recording the wrong way.
    if (active == recording) return;
    // Without a registered hook the recording stays as it is.
    if (const auto& toggle = GetTreeHooks().toggleChannelRecord) toggle(m_channel);
}

// ui-text-ids: 11975
void CChannelInfoDlg::OnApplyStreamTypeToAll() {
    const int streamType = m_fields.streamType->currentIndex();
    // No selection means no stream type to hand out, and -1 must not reach the rows.
    if (streamType < 0) return;
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [ChannelMng]  order by ChannelID asc"));
    // The registry's channels by ChannelID, looked up once: a lookup per row would walk the whole
    // registry for each of thousands of rows.
    QHash<int, CIDevice*> channels;
    std::vector<CIDevice*> objects;
    if (g_pDeviceCache) g_pDeviceCache->GetAllDevices(0, objects);
    for (CIDevice* object : objects)
        if (object->IsChannel() && !channels.contains(object->GetID())) channels.insert(object->GetID(), object);
    // A row that refuses keeps its object as it was and the others go on; the refusals are told
    // once at the end, not in one box per channel.
    int refused = 0;
    QString firstError;
    // While the loop runs, database errors go to this collector, which keeps the first message
    // only. It refers to the local firstError, so the previous handler has to be back in place
    // before this function ends.
    const DbErrorHandler previous = SetDatabaseErrorHandler([&firstError](const QString& message) {
        if (firstError.isEmpty()) firstError = message;
    });
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext()) {
        const int channelId = VariantToInt(rows.Field("ChannelID"));
        if (!ExecuteSQL(QStringLiteral("update ChannelMng set StreamType = ? where ChannelID = ?"), {streamType, channelId})) {
            ++refused;
            continue;
        }
        // The channel on the page takes the new type into its baseline; otherwise the next save
        // would see a changed stream and restart it for nothing.
        if (m_channel && m_channelId.toInt() == channelId) m_loaded.streamType = streamType;
        CIDevice* channel = channels.value(channelId, nullptr);
        // A row without a registered object is changed in the database only, and an object that
        // already has the type keeps its stream running without a restart.
        if (!channel || channel->GetStreamType() == streamType) continue;
        // Set before the restart, so the stream comes up with the new type.
        channel->SetStreamType(streamType);
        if (channel->HoldsAnyStream()) RestartChannelStream(channel);
    }
    // Restored before the summary below, so that the report reaches the usual handler and not the
    // collector.
    SetDatabaseErrorHandler(previous);
    // The text carries a "%d" marker, which QString::arg does not fill, so it is replaced by hand:
    // three refusals put "3" in its place, and the first error follows on its own line.
    if (refused > 0)
        ReportDatabaseError(GetLangText(11975).replace(QLatin1String("%d"), QString::number(refused)) + '\n' + firstError);
}
