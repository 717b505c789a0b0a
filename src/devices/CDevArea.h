#pragma once
// An area: a folder of devices and sub-areas in the trees.
#include "devices/CIDevice.h"

class CDevArea : public CIDevice {
public:
    explicit CDevArea(const DeviceRecord& record);
    ~CDevArea() override;
};
