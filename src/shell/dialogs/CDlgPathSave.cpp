// The local settings page's save and the settings-file element writer.
#include "Style/CCheckListCtrl.h"
#include "devices/TLogServer.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/XmlDoc.h"
#include "foundation/global.h"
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

bool CDlgPath::WriteConfigElement(const char* element, const QString& text) {
    TXmlDoc doc;
    const std::string path = SystemConfigPath().toStdString();
    if (!doc.LoadFile(path) || !doc.IsWellFormed()) return false;
    for (int i = 1;; ++i) {
        const std::string tag = doc.GetTagNameAt(i);
        if (tag.empty()) return false;
        if (tag != element) continue;
        if (doc.GetTextAt(i) == text.toStdString()) return true;  // unchanged: the file keeps its bytes
        return doc.SetTextAt(i, text.toStdString()) && doc.SaveFile(path);
    }
}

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

// ui-text-ids: 10823 10824 10835 10836 10837 10838 11972
bool CDlgPath::OnSave() {
    CVantrelApp& app = App();
    SystemConfigRecord& r = app.m_sysConfig;
    unsigned reserve = 0, switchTime = 0, normalDays = 0, alarmDays = 0, alarmLogDays = 0, operateLogDays = 0;
    const std::pair<QLineEdit*, unsigned*> numberFields[] = {
        {m_reserve, &reserve},     {m_switchTime, &switchTime},     {m_normalDays, &normalDays},
        {m_alarmDays, &alarmDays}, {m_alarmLogDays, &alarmLogDays}, {m_operateLogDays, &operateLogDays}};
    for (const auto& [field, value] : numberFields)
        if (!ReadNumberField(field, *value)) return false;

    r.DownRecord = m_download->text();
    r.Picture = m_picture->text();
    r.RecordCut = m_clip->text();
    r.PreviewWndSave = m_previewSave->isChecked() ? 1 : 0;
    r.ShowPicture = m_showPicture->isChecked() ? 1 : 0;
    r.PopupAlarmWnd = m_popupAlarm->isChecked() ? 1 : 0;
    r.MainStreamOnDbClick = m_mainStream->isChecked() ? 1 : 0;
    unsigned lockMinutes = 0;
    if (!CheckLockMinutes(lockMinutes)) return false;
    r.AutoLockSrceen = m_autoLock->isChecked() ? 1 : 0;
    r.Interval = int(qMin<unsigned>(lockMinutes, std::numeric_limits<int>::max()));

    auto resetTo = [](QLineEdit* field, qint64 value) { field->setText(QString::number(value)); };
    if (reserve < kMinReserveMb) {
        resetTo(m_reserve, r.ResSize);
        return Refuse(10823, kCaptionError, m_reserve);
    }
    if (switchTime < 10 || switchTime > 60) {
        resetTo(m_switchTime, r.SwitchTime);
        return Refuse(10824, kCaptionError, m_switchTime);
    }
    r.SwitchTime = int(switchTime);
    if (normalDays < 1 || normalDays > unsigned(std::numeric_limits<int>::max())) {
        resetTo(m_normalDays, r.NormalRecSaved);
        return Refuse(10835, 0, m_normalDays);
    }
    r.NormalRecSaved = int(normalDays);
    if (alarmDays < 1 || alarmDays > unsigned(std::numeric_limits<int>::max())) {
        resetTo(m_alarmDays, r.AlarmRecSaved);
        return Refuse(10836, kCaptionError, m_alarmDays);
    }
    r.AlarmRecSaved = int(alarmDays);
    r.ProcDiskFull = qMax(0, m_diskFull->currentIndex());
    r.RecordStreamType = qMax(0, m_recordStream->currentIndex());
    if (alarmLogDays < 1 || alarmLogDays > unsigned(std::numeric_limits<int>::max()))
        return Refuse(10837, kCaptionError, m_alarmLogDays);
    r.AlarmLogSaved = int(alarmLogDays);
    if (operateLogDays < 1 || operateLogDays > unsigned(std::numeric_limits<int>::max()))
        return Refuse(10838, kCaptionError, m_operateLogDays);
    r.OperateLogSaved = int(operateLogDays);

    r.AutoRun = m_autoRun->isChecked() ? 1 : 0;
    if (r.AutoRun)
        AddAutoRun();
    else
        RemoveAutoRun();
    const int connectionTime = ConnectionTimeOfIndex(m_reconnect->currentIndex());
    if (connectionTime != r.ConnectionTime) {
        r.ConnectionTime = connectionTime;
        app.SetNetWaitTime(connectionTime);
    }

    WriteConfigElement("SwitchTime", QString::number(r.SwitchTime));
    WriteConfigElement("NormalRecSaved", QString::number(r.NormalRecSaved));
    WriteConfigElement("AlarmRecSaved", QString::number(r.AlarmRecSaved));
    WriteConfigElement("ProcDiskFull", QString::number(r.ProcDiskFull));
    WriteConfigElement("ResSize", QString::number(reserve));

    QString disks;
    if (!BuildRecordDisks(reserve, disks)) return false;
    r.Disk = disks;
    r.ResSize = reserve;

    WriteConfigElement("AlarmLogSaved", QString::number(r.AlarmLogSaved));
    WriteConfigElement("OperateLogSaved", QString::number(r.OperateLogSaved));
    WriteConfigElement("AutoRun", QString::number(r.AutoRun));
    WriteConfigElement("ConnectionTime", QString::number(r.ConnectionTime));
    if (!app.SaveSystemConfig()) return Refuse(kSettingsNotWritten, kCaptionError);

    ShowSaved();
    // The recorder restarts once for every stream change that reached the file, also for one
    // made in a save that a later step refused.
    if (r.RecordStreamType != m_appliedStreamType) {
        m_appliedStreamType = r.RecordStreamType;
        PostMsg(app.GetMainWnd(), WM_RECORD_STREAM_CHANGED, 0, 0);
    }
    return true;
}

// event-text-ids: 10114
void CDlgPath::ShowSaved() {
    const QString text = EventText(kSavedEvent);
    LogServer().WriteLog(1, 10003, text);
    ShowFrameNotice(0, text, QString());
}
