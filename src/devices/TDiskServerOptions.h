#pragma once
// The record settings the disk server works with; the local settings record copies its
// fields here when it is read or saved.
#include <QtCore/QString>

struct DiskServerOptions {
    // The most days recordings are kept: a hundred years. A number of days outside 1 to this
    // keeps everything of its kind: it can only come from a settings value that could not be used.
    static constexpr int kMaxKeepDays = 36500;
    static bool UsableDaysToKeep(int days) { return days >= 1 && days <= kMaxKeepDays; }

    int ProcDiskFull = 0;      // no record disk has room: 0 stop all recording, otherwise delete the oldest day
    int NormalRecSaved = 30;   // days to keep normal recordings
    int AlarmRecSaved = 60;    // days to keep alarm recordings
    QString Disk;              // record disks: up to 64 drive letters in a row; 0 units are empty places
    int ResSize = 2048;        // reserve in MB: a disk with no more free space than this is full
};
