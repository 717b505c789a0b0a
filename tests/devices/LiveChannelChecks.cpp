/*
 * Gathers the messages that CIDevice's class-wide callback delivers and counts those matching a
 * code and user value. The list is shared by the whole file, since CollectMessage has no object to
 * reach, so only one DeviceMessages should live at a time.
 */
#include "LiveChannelChecks.h"

#include "devices/CIDevice.h"

#include <mutex>
#include <vector>


namespace {

struct DeviceMessage {
    int code;
    uint32_t userValue;
};

std::mutex s_lock;
std::vector<DeviceMessage> s_messages;

void CollectMessage(intptr_t, int message, intptr_t, uint32_t userValue) {
    std::lock_guard<std::mutex> guard(s_lock);
    s_messages.push_back({message, userValue});
}

}  // namespace

DeviceMessages::DeviceMessages() {
    {
        // Emptied before registering, so that no message of the new watch is wiped.
        std::lock_guard<std::mutex> guard(s_lock);
        s_messages.clear();
    }
    CIDevice::SetMsgCallback(&CollectMessage);
}

DeviceMessages::~DeviceMessages() { CIDevice::SetMsgCallback(nullptr); }

int DeviceMessages::Count(int code, uint32_t userValue) const {
    std::lock_guard<std::mutex> guard(s_lock);
    int count = 0;
    for (const DeviceMessage& m : s_messages) count += m.code == code && m.userValue == userValue;
    return count;
}

