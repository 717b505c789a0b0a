#include "shell/devicelink/RecordFileName.h"

#include "devices/RecordPathPart.h"

QString RecordFileName(const QString& folder, const SYSTEMTIME& t, const QString& address, int port, int channelNo) {
    const QString day = QString::asprintf("%04d_%02d_%02d", t.wYear, t.wMonth, t.wDay);
    const QString file = QString::asprintf("_%d_CH%02d_%02d_%02d_%02d.avi", port, channelNo, t.wHour, t.wMinute,
                                           t.wSecond);
    return folder + QLatin1Char('\\') + day + QLatin1Char('\\') + RecordPathPart(address) + file;
}
