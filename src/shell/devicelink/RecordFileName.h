#pragma once
// The name of a local record file: "<folder>\yyyy_mm_dd\<address>_<port>_CHnn_hh_mm_ss.avi",
// in the drive-letter form the disk server hands out folders in.
#include "platform/WinTime.h"

#include <QtCore/QString>
#include <functional>

QString RecordFileName(const QString& folder, const SYSTEMTIME& localTime, const QString& address, int port,
                       int channelNo);

// Whether the file of a drive-letter name is on disk.
bool RecordFileExists(const QString& name);

// The record file name, in the drive-letter form, of the first second from localTime on whose
// file does not exist yet (exists is asked with that form; by default, the disk): a recording
// that ends and starts again within a second never writes over the file just ended, and the name
// keeps the form the record search reads. Empty when a minute of names is taken.
QString FreeRecordFileName(const QString& folder, const SYSTEMTIME& localTime, const QString& address, int port,
                           int channelNo, const std::function<bool(const QString& name)>& exists = RecordFileExists);
