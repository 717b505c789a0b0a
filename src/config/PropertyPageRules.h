#pragma once
// The pure rules of the device and channel pages: port texts, ring times and the device-type
// list, kept apart from the widgets so they can be tested as tables.
#include <QtCore/QString>

// A port text as the operator typed it: leading blanks, an optional sign, then decimal digits
// (no digits reads as 0, as the conversion always did). Refused when the number is negative or
// above 65535, however many digits it has, so a long text never wraps back into range.
bool IsPortTextInRange(const QString& text);

// A device port as the add dialog and the device page take it: an integer from 0 to 65535, blanks
// around it allowed. An empty text is no port: stored, it would leave the device unable to connect.
bool IsDevicePortText(const QString& text);

// The ring times of the duration list, in list order.
constexpr int kRingTimes[] = {5, 10, 30, 60, 90, 120, 180, 360, 600, 1200, 3600};
constexpr int kRingTimeCount = int(sizeof(kRingTimes) / sizeof(kRingTimes[0]));
// The duration item of a stored ring time; -1 when it is none of the list's times.
int RingTimeItem(int seconds);

// The device-type list's item for a row's nType and DevModel: 0 recorder, 1 IP camera,
// 2 the maker's NVR, 3 "HISIIPC" (an IP camera of the Lorvane model); -1 leaves the list as it is.
int DeviceTypeItem(int nType, int devModel);

// The sound played when a device goes off line and its row names none.
QString DefaultOfflineSoundFile();
