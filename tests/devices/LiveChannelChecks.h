#pragma once
// What the live channel tests look at: the messages the device layer's class-wide callback
// receives (from the libraries' threads) and the video packets of a recorded file.
#include <QtCore/QString>

#include <cstdint>

// Installs itself as CIDevice's message callback for its lifetime and keeps every message.
class DeviceMessages {
public:
    DeviceMessages();
    ~DeviceMessages();
    DeviceMessages(const DeviceMessages&) = delete;
    DeviceMessages& operator=(const DeviceMessages&) = delete;

    int Count(int code, uint32_t userValue) const;
};

#include "common/MediaFileFacts.h"  // VideoPacketsIn
