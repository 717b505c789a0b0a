#pragma once
// Where local playback writes snapshots and clips. The device text comes from a record file's
// name on disk, so it is cleaned before it becomes a folder or file name: the pictures and clips
// always stay below the capture and clip folders.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <optional>
#include <string>

namespace localplay {

// At most 19 bytes (whole UTF-8 characters), without path separators, "..", or control
// characters; a text of dots only becomes empty.
std::string CleanDeviceText(const std::string& device);

struct SnapshotTarget {
    QString folder;
    QString file;
};
// "<capture>/PlayBack/<device>/CHnn/<yyyy-mm-dd>/hhmmss.jpg", or without the device levels when
// the record carries no device text. The date is the window's record date, the time is now.
SnapshotTarget SnapshotPath(const QString& captureFolder, const std::string& device, int channel, QDate recordDate,
                            QTime now);

// A clip of a file opened by hand is named from now; any other from the play-time text shown
// ("yyyy-mm-dd hh:mm:ss"). None when that text holds no number.
std::optional<QString> ClipPath(const QString& clipFolder, int recordType, const QString& playTimeText,
                                const std::string& device, int channel, const QDateTime& now);

}  // namespace localplay
