#pragma once
// The PTZ wire of the login library: each command record goes to the device's web port (port
// value B of the stream's login record) as "POST /qm/ptz" with the record as its body and the
// login's Basic credentials (docs/device-protocol.md, "PTZ").
#include "sdk/media/DeviceLoginInfo.h"

#include <QtCore/QByteArray>

// Where the PTZ records of a stream go; kept from its start to its stop.
void RememberPtzTarget(long handle, const media::DeviceLoginInfo& info);
void ForgetPtzTarget(long handle);

// A movement travels as the 2-byte record; presets, patterns, area scan and cruise as the 12-byte
// record that also carries the speed and the command's number.
constexpr int kPtzShortRecordSize = 2;
constexpr int kPtzLongRecordSize = 12;

// The whole HTTP request for one record; empty when a text would break the request's lines or
// the size is neither record size.
QByteArray PtzRecordRequest(const QByteArray& address, int port, const QByteArray& user, const QByteArray& password,
                            const unsigned char* record, int size = kPtzShortRecordSize);
