#pragma once
// The name of a local record file: "<folder>\yyyy_mm_dd\<address>_<port>_CHnn_hh_mm_ss.avi",
// in the drive-letter form the disk server hands out folders in.
#include "platform/WinTime.h"

#include <QtCore/QString>

QString RecordFileName(const QString& folder, const SYSTEMTIME& localTime, const QString& address, int port,
                       int channelNo);
