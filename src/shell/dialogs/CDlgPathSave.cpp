// The local settings page's save.
#include "Style/CCheckListCtrl.h"
#include "devices/TLogServer.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/AutoStart.h"
#include "platform/Messages.h"
#include "shell/devicelink/DeviceEventTexts.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/dialogs/DriveSizes.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/FrameNotice.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <limits>

namespace {

constexpr int kCaptionError = 10122;
constexpr int kCaptionNotice = 10292;
constexpr int kNumberNeeded = 11971;       // a number field left empty or beyond its range
constexpr int kSettingsNotWritten = 11972;  // the settings file could not be written
constexpr int kSavedEvent = 10114;

constexpr int kConnectionTimes[] = {-1, 0, 1, 10};

int ConnectionTimeOfIndex(int index) { return index >= 0 && index < 4 ? kConnectionTimes[index] : -1; }

void ShowMessage(QWidget* owner, const QString& text, const QString& caption) {
    MyMessageBox(text, caption, MB_OK, owner).DoModal();
}

}  // namespace

bool CDlgPath::Refuse(int messageText, int captionText, QWidget* focus) {
    ShowMessage(this, GetLangText(messageText), captionText ? GetLangText(captionText) : App().m_title);
    if (focus) focus->setFocus();
    return false;
}

// An empty field or one beyond 32 bits cannot be stored: the save ends there.
// ui-text-ids: 11971
bool CDlgPath::ReadNumberField(QLineEdit* field, unsigned& value) {
    bool ok = false;
    const qulonglong number = field->text().toULongLong(&ok);
    if (!ok || number > std::numeric_limits<unsigned>::max()) return Refuse(kNumberNeeded, kCaptionError, field);
    value = unsigned(number);
    return true;
}

// ui-text-ids: 10821 10822
bool CDlgPath::CheckLockMinutes(unsigned& minutes) {
    if (!m_autoLock->isChecked()) {
        minutes = m_lockMinutes->text().toUInt();  // kept as it is; only checked while the lock is on
        return true;
    }
    if (m_lockMinutes->text().isEmpty()) return Refuse(10821, kCaptionError);
    if (!ReadNumberField(m_lockMinutes, minutes)) return false;
    if (minutes < 1) return Refuse(10822, kCaptionError, m_lockMinutes);
    return true;
}

// The checked disks' letters in list order; every one must keep the reserve free, as the list
// shows it. The record's own disk set is only replaced once the whole set passed.
// ui-text-ids: 11154 10895
bool CDlgPath::BuildRecordDisks(unsigned reserve, QString& disks) {
    disks.clear();
    for (int row = 0; row < m_roots.size(); ++row) {
        if (!m_disks->GetCheck(row)) continue;
        if (WholeMegabytes(m_shownFree[row]) < reserve) {
            ShowMessage(this, GetLangText(11154).replace(QLatin1String("%s"), m_roots[row]), GetLangText(kCaptionNotice));
            m_reserve->setText(QString::number(App().m_sysConfig.ResSize));
            return false;
        }
        if (disks.size() < SystemConfigRecord::kMaxDisks) disks += m_roots[row].at(0);
    }
    if (disks.isEmpty()) return Refuse(10895, kCaptionNotice);
    return true;
}

// Every field is checked before anything changes; a refusal leaves memory, the settings file and
// the auto-start entry as they were.
// ui-text-ids: 10823 10824 10835 10836 10837 10838 11973
bool CDlgPath::CheckFields(SystemConfigRecord& next) {
    const SystemConfigRecord& r = App().m_sysConfig;
    unsigned reserve = 0, switchTime = 0, normalDays = 0, alarmDays = 0, alarmLogDays = 0, operateLogDays = 0;
    const std::pair<QLineEdit*, unsigned*> numberFields[] = {
        {m_reserve, &reserve},     {m_switchTime, &switchTime},     {m_normalDays, &normalDays},
        {m_alarmDays, &alarmDays}, {m_alarmLogDays, &alarmLogDays}, {m_operateLogDays, &operateLogDays}};
    for (const auto& [field, value] : numberFields)
        if (!ReadNumberField(field, *value)) return false;
    for (QLineEdit* folder : {m_download, m_picture, m_clip})
        if (folder->text().size() > SystemConfigRecord::kMaxFolderLength) return Refuse(11973, kCaptionError, folder);
    unsigned lockMinutes = 0;
    if (!CheckLockMinutes(lockMinutes)) return false;

    // A refused field shows again what the record holds, or the file's text it could not use.
    auto resetTo = [&r](QLineEdit* field, const char* element, qint64 value) {
        field->setText(r.ShownText(QLatin1String(element), value));
    };
    constexpr unsigned kMaxDays = unsigned(SystemConfigRecord::kMaxKeepDays);
    if (reserve < kMinReserveMb) {
        resetTo(m_reserve, "ResSize", r.ResSize);
        return Refuse(10823, kCaptionError, m_reserve);
    }
    if (switchTime < unsigned(SystemConfigRecord::kMinSwitchTime) ||
        switchTime > unsigned(SystemConfigRecord::kMaxSwitchTime)) {
        resetTo(m_switchTime, "SwitchTime", r.SwitchTime);
        return Refuse(10824, kCaptionError, m_switchTime);
    }
    if (normalDays < 1 || normalDays > kMaxDays) {
        resetTo(m_normalDays, "NormalRecSaved", r.NormalRecSaved);
        return Refuse(10835, 0, m_normalDays);
    }
    if (alarmDays < 1 || alarmDays > kMaxDays) {
        resetTo(m_alarmDays, "AlarmRecSaved", r.AlarmRecSaved);
        return Refuse(10836, kCaptionError, m_alarmDays);
    }
    if (alarmLogDays < 1 || alarmLogDays > kMaxDays) return Refuse(10837, kCaptionError, m_alarmLogDays);
    if (operateLogDays < 1 || operateLogDays > kMaxDays) return Refuse(10838, kCaptionError, m_operateLogDays);
    QString disks;
    if (!BuildRecordDisks(reserve, disks)) return false;

    next = r;
    next.DownRecord = m_download->text();
    next.Picture = m_picture->text();
    next.RecordCut = m_clip->text();
    next.PreviewWndSave = m_previewSave->isChecked() ? 1 : 0;
    next.ShowPicture = m_showPicture->isChecked() ? 1 : 0;
    next.PopupAlarmWnd = m_popupAlarm->isChecked() ? 1 : 0;
    next.MainStreamOnDbClick = m_mainStream->isChecked() ? 1 : 0;
    next.AutoLockSrceen = m_autoLock->isChecked() ? 1 : 0;
    next.Interval = int(qMin<unsigned>(lockMinutes, std::numeric_limits<int>::max()));
    next.ResSize = reserve;
    next.SwitchTime = int(switchTime);
    next.NormalRecSaved = int(normalDays);
    next.AlarmRecSaved = int(alarmDays);
    next.ProcDiskFull = qMax(0, m_diskFull->currentIndex());
    next.RecordStreamType = qMax(0, m_recordStream->currentIndex());
    next.AlarmLogSaved = int(alarmLogDays);
    next.OperateLogSaved = int(operateLogDays);
    next.AutoRun = m_autoRun->isChecked() ? 1 : 0;
    next.ConnectionTime = ConnectionTimeOfIndex(m_reconnect->currentIndex());
    next.Disk = disks;
    next.unusable.clear();  // every item the file could not give is now the page's, checked above
    return true;
}

// The file is written in one replacement, then the auto-start entry follows; when that fails the
// file goes back, and memory takes the new values only once both stand.
// ui-text-ids: 11972
bool CDlgPath::OnSave() {
    CVantrelApp& app = App();
    SystemConfigRecord next;
    if (!CheckFields(next)) return false;
    const SystemConfigRecord previous = app.m_sysConfig;
    app.m_sysConfig = next;
    const bool autoStartChanged = next.AutoRun != (HasAutoStartEntry() ? 1 : 0);
    const bool autoStartSet = !autoStartChanged || (next.AutoRun ? AddAutoRun() : RemoveAutoRun() != 0);
    if (!autoStartSet || !app.SaveSystemConfig(true)) {
        app.m_sysConfig = previous;
        if (autoStartSet && autoStartChanged) {
            if (previous.AutoRun)
                AddAutoRun();
            else
                RemoveAutoRun();
        }
        return Refuse(kSettingsNotWritten, kCaptionError);
    }
    if (next.ConnectionTime != previous.ConnectionTime) app.SetNetWaitTime(next.ConnectionTime);
    m_savedValues = ShownValues();

    ShowSaved();
    if (next.RecordStreamType != m_appliedStreamType) {
        m_appliedStreamType = next.RecordStreamType;
        PostMsg(app.GetMainWnd(), WM_RECORD_STREAM_CHANGED, 0, 0);
    }
    return true;
}

QStringList CDlgPath::ShownValues() const {
    QStringList values;
    for (const QLineEdit* field : {m_download, m_picture, m_clip, m_reserve, m_switchTime, m_normalDays, m_alarmDays,
                                   m_alarmLogDays, m_operateLogDays, m_lockMinutes})
        values << field->text();
    for (const QCheckBox* box : {m_previewSave, m_showPicture, m_popupAlarm, m_mainStream, m_autoLock, m_autoRun})
        values << QString::number(box->isChecked());
    for (const QComboBox* list : {m_recordStream, m_diskFull, m_reconnect}) values << QString::number(list->currentIndex());
    for (int row = 0; row < m_disks->topLevelItemCount(); ++row) values << QString::number(m_disks->GetCheck(row));
    return values;
}

bool CDlgPath::HasUnsavedValues() const { return ShownValues() != m_savedValues; }

// event-text-ids: 10114
void CDlgPath::ShowSaved() {
    const QString text = EventText(kSavedEvent);
    LogServer().WriteLog(1, 10003, text);
    ShowFrameNotice(0, text, QString());
}
