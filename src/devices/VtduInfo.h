#pragma once
// One transfer (stream-forwarding) server, as a row of StreamSvrMng describes it.
// Texts are 8-bit, in the system code page.
#include <cstdint>
#include <string>

class VtduInfo {
public:
    VtduInfo() = default;
    VtduInfo(const VtduInfo&) = default;
    VtduInfo& operator=(const VtduInfo&) = default;
    virtual ~VtduInfo();

    int32_t SvrID = 0;               // the VtduID that devices refer to
    std::string SvrName;
    std::string SvrIP;               // LAN address
    std::string SvrPublicNetworkIP;  // address from outside; empty when none
    int32_t svrPort = 0;             // forwarding service
    int32_t svrWebPort = 0;
    int32_t Channels = 0;
};
