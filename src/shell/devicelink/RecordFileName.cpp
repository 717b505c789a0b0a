/*
 * Builds record file names and finds an unused one: FreeRecordFileName has RecordFileName form a
 * name for one second after another and puts each to its exists check.
 */
#include "shell/devicelink/RecordFileName.h"

#include "devices/RecordPathPart.h"
#include "platform/Drives.h"

#include <QtCore/QFileInfo>

QString RecordFileName(const QString& folder, const SYSTEMTIME& t, const QString& address, int port, int channelNo) {
    const QString day = QString::asprintf("%04d_%02d_%02d", t.wYear, t.wMonth, t.wDay);
    // Port 8000, channel 3 at 9:05:07 gives "_8000_CH03_09_05_07.avi".
    const QString file = QString::asprintf("_%d_CH%02d_%02d_%02d_%02d.avi", port, channelNo, t.wHour, t.wMinute,
                                           t.wSecond);
    return folder + QLatin1Char('\\') + day + QLatin1Char('\\') + RecordPathPart(address) + file;
}

bool RecordFileExists(const QString& name) { return QFileInfo::exists(ToNativePath(name)); }

QString FreeRecordFileName(const QString& folder, const SYSTEMTIME& localTime, const QString& address, int port,
                           int channelNo, const std::function<bool(const QString&)>& exists) {
    constexpr int kSecondsTried = 60;
    const int64_t first = LocalTimeToSeconds(localTime);
    // Counting in seconds carries over into the date: after 23:59:59 the next name tried lies in
    // the following day's folder at 00_00_00.
    for (int64_t second = first; second < first + kSecondsTried; ++second) {
        const QString name = RecordFileName(folder, SecondsToLocalTime(second), address, port, channelNo);
        if (!exists(name)) return name;
    }
    return QString();
}
