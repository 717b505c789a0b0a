#pragma once
// What the operator reads about a record disk: its letter with the folder it stands for, and the
// log and notice texts about disks that are not there, fail a write, or lose a day to the clean-up.
#include <QtCore/QString>

// "D:\  /mnt/archive/vantrel": the letter means nothing on this system without its folder.
QString RecordDiskName(QChar letter);
// The disk's folder is missing or its disk not mounted: it takes no recordings until it is back.
QString RecordDiskAbsentText(QChar letter);
// A record file on the disk could not be written; full: the disk had no room left.
QString RecordDiskWriteFailedText(QChar letter, bool full);

enum class DayDeletion { Expired, ForRoom };
// One deleted day: the disk, the device folder and the day ("D:\VOV\Record\Normal\<device>\<day>").
QString RecordDayDeletedText(DayDeletion why, const QString& dayPath);

// Event-text codes of these texts, the log rows' subtypes.
constexpr int kRecordDiskAbsentCode = 60171;
constexpr int kRecordDiskWriteFailedCode = 60172;
constexpr int kRecordDayExpiredCode = 60173;
constexpr int kRecordDayForRoomCode = 60174;
