#pragma once
// Device objects for tests that drive a channel's road by hand, built as the program builds them.
#include "devices/CIDevice.h"
#include "devices/DeviceObjectFactory.h"
#include "devices/DeviceRecord.h"

#include <QtCore/QString>
#include <memory>

// A row of a kind with no class of its own (the kind a transfer server's cameras hang under)
// becomes a plain device.
inline std::unique_ptr<CIDevice> MakeTestDevice(const DeviceRecord& row) {
    if (auto device = MakeDeviceObject(row.nType, row)) return device;
    return std::make_unique<CIDevice>(row);
}

// A device on this machine that lets "admin" in with the given password.
inline DeviceRecord LoopbackDeviceRow(int kind, int devPort, int httpPort, const char* password) {
    DeviceRecord r;
    r.nType = kind;
    r.DevIP = QStringLiteral("127.0.0.1");
    r.DevPort = devPort;
    r.HttpPort = httpPort;
    r.LoginName = QStringLiteral("admin");
    r.LoginPsw = QString::fromLatin1(password);
    return r;
}
