#pragma once
// An IP camera; its one channel is a CChannel that hangs under it.
#include "devices/CIDevice.h"

class CIPCamera : public CIDevice {
public:
    explicit CIPCamera(const DeviceRecord& record);
    ~CIPCamera() override;
};
