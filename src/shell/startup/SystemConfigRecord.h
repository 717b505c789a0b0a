#pragma once
// The local settings of this PC, kept in "Systemcfg.xml" beside the program. Plain data, copied
// by value. The leading group SwitchTime .. RecordStreamType is what the disk server keeps a
// copy of.
#include "devices/TDiskServerOptions.h"

#include <QtCore/QString>
#include <vector>

// An item of the settings file whose text could not be used: not a number, outside what the
// settings page allows, or not read at all. text is the item's text as the file holds it.
struct UnusableSetting {
    QString element;
    QString text;
    bool missing = false;  // the element is not in the file
    bool operator==(const UnusableSetting&) const = default;
};

struct SystemConfigRecord {
    static constexpr int kMaxDisks = 64;
    static constexpr int kMaxFolderLength = 259;
    // The most days recordings and logs are kept: a hundred years, which is what an operator who
    // types a larger number means, and what the date arithmetic is sure to carry.
    static constexpr int kMaxKeepDays = DiskServerOptions::kMaxKeepDays;
    // Minutes per record file the settings page allows.
    static constexpr int kMinSwitchTime = 10;
    static constexpr int kMaxSwitchTime = 60;

    int SwitchTime = 30;        // minutes per local record file
    int ProcDiskFull = 0;       // no disk with room: 0 stop all recording, else delete the oldest day
    int NormalRecSaved = 30;    // days
    int AlarmRecSaved = 60;     // days
    QString Disk;               // record disks, one upper-case drive letter each, at most 64
    unsigned ResSize = 2048;    // MB a record disk keeps free
    int RecordStreamType = 0;
    int ConnectionTime = -1;    // device-library wait setting: -1, 0, 1 or 10
    int AlarmLogSaved = 20;     // days; 0 or less keeps every row
    int OperateLogSaved = 30;   // days; 0 or less keeps every row
    int AutoRun = 0;
    int ping_interval = 40;     // seconds
    int PreviewWndSave = 0;
    int ShowPicture = 1;
    int AutoLockSrceen = 0;
    int Interval = 0;           // auto-lock interval, only kept and edited
    int PopupAlarmWnd = 0;
    int MainStreamOnDbClick = 0;
    QString Picture;            // snapshot folder
    QString DownRecord;         // download folder
    QString RecordCut;          // clip folder

    // Items read from the file that could not be used. Their fields hold a value that deletes
    // nothing (days 0: keep everything; ProcDiskFull 0: stop rather than delete) or the built-in
    // one; the writer leaves their text in the file and the settings page shows it to correct.
    std::vector<UnusableSetting> unusable;
    const UnusableSetting* Unusable(const QString& element) const {
        for (const UnusableSetting& item : unusable)
            if (item.element == element) return &item;
        return nullptr;
    }
    // What the settings page shows for a field: its number, or the file's text it could not use.
    QString ShownText(const QString& element, qint64 value) const {
        const UnusableSetting* item = Unusable(element);
        return item ? item->text : QString::number(value);
    }

    DiskServerOptions DiskOptions() const {
        DiskServerOptions o;
        o.ProcDiskFull = ProcDiskFull;
        o.NormalRecSaved = NormalRecSaved;
        o.AlarmRecSaved = AlarmRecSaved;
        o.Disk = Disk;
        o.ResSize = static_cast<int>(ResSize);
        return o;
    }
};

// Settings of the same file that the application object keeps in members of its own.
struct AppViewSettings {
    int ShowCaption = 0;
    int PreviewWndSpliter = 4;
    int PreWndSpType = 0;
    int m_nLanguage = 0;  // 0 to 14; the file holds it plus one
};
