#pragma once

#include <QtCore/QDir>

// Entries of a /proc folder such as /proc/self/fd or /proc/self/task. Descriptors of sockets and
// pipes are links to no file: without QDir::System they would not be counted.
inline int CountProcEntries(const char* folder) {
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

inline int OpenDescriptors() { return CountProcEntries("/proc/self/fd"); }
