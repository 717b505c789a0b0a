/*
 * Builds tree keys that start with a kind number, so equal ids from different tables give
 * different keys.
 */
#include "devices/DeviceRecord.h"

#include <cstdio>
#include <cstring>

void CopyTreeKey(char (&key)[128], const char* text) {
    // strncpy adds no terminator when it stops at the limit; this clearing keeps the last byte
    // zero.
    std::memset(key, 0, sizeof key);
    if (!text) return;
    std::strncpy(key, text, kTreeKeyMaxChars);
}

void FormatAreaTreeKey(DeviceRecord& record) {
    char text[64];
    std::snprintf(text, sizeof text, "%d_%d", int(DEV_AREA), record.ID);
    CopyTreeKey(record.TreeKey, text);
}

// ID 12 gives "4_12" for a camera and "1_12" for kind 16.
void FormatDeviceTreeKey(DeviceRecord& record) {
    // The maker's NVR shares the key prefix of the other recorders.
    const int prefix = record.nType == DEV_IPC ? DEV_IPC : DEV_DVS;
    char text[64];
    std::snprintf(text, sizeof text, "%d_%d", prefix, record.ID);
    CopyTreeKey(record.TreeKey, text);
}

void FormatChannelTreeKey(DeviceRecord& record, int devId) {
    char text[64];
    std::snprintf(text, sizeof text, "%d_%d_%d", int(DEV_CHANNEL), devId, record.ID);
    CopyTreeKey(record.TreeKey, text);
}
