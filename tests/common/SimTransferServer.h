#pragma once
// The transfer-server record of a simulated transfer server (simdevice kind=transfer), as the
// device registry would hold it under the given identifier; port 0 when the relay did not tell.
#include "common/SimDeviceProcess.h"
#include "devices/VtduInfo.h"

inline VtduInfo SimTransferServer(const SimDeviceProcess& sim, const QString& device, int svrId) {
    VtduInfo server;
    server.SvrID = svrId;
    server.SvrIP = "127.0.0.1";
    server.svrPort = sim.transferStreamPort(device);
    server.svrWebPort = sim.httpPort(device);
    return server;
}
