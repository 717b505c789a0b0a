#pragma once
// Picture size and two stream values, as CIDevice::GetBitStreamInfoEx fills them.
#include <cstdint>

struct StreamPictureInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t valueC = 0;
    uint8_t unused[2] = {};
    int32_t valueD = 0;
};
