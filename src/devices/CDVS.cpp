#include "devices/CDVS.h"

#include "devices/DeviceCgi.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdio>

CDVS::CDVS(const DeviceRecord& record) : CIDevice(record) { m_Record.nType = DEV_DVS; }

// The channels in the table belong to the registry, not to the device.
CDVS::~CDVS() = default;

int CDVS::TableSlot(int index) const {
    if (index == -1) return m_ChannelCount < kMaxChannels ? m_ChannelCount : -1;
    if (index < 0 || index >= kMaxChannels) return -1;
    return index;
}

CIDevice* CDVS::GetChannel(int index) {
    if (index < 0 || index >= kMaxChannels) return nullptr;
    return m_Channels[index];
}

int CDVS::AddChannel(CIDevice* channel, int index) {
    const int slot = TableSlot(index);
    if (slot < 0) return -1;
    m_Channels[slot] = channel;
    // Storing at an explicit index may overwrite; the count never passes the table size.
    m_ChannelCount = std::min(m_ChannelCount + 1, kMaxChannels);
    return 0;
}

int CDVS::OpenChannel(int index) {
    const int slot = TableSlot(index);
    if (slot < 0) return -1;
    if (CheckHttp() != 0) {
        ShowDeviceCgiUnreachable();
        return -1;
    }
    GetChannelCount(slot);
    GetChannelDeviceIP(slot);
    return 0;
}

int CDVS::CheckHttp() {
    return DeviceCgiGet(DeviceCgiTarget::Of(*this), "/ini.htm", nullptr);
}

int CDVS::GetChannelCount(int index) {
    char path[96];
    std::snprintf(path, sizeof path, "/vb.htm?videocodec=0&getchannelnum=%d", index);
    return DeviceCgiGet(DeviceCgiTarget::Of(*this), path, nullptr);
}

int CDVS::GetChannelDeviceIP(int index) {
    CIDevice* channel = GetChannel(index);
    if (!channel) return -1;
    std::string body;
    if (DeviceCgiGet(DeviceCgiTarget::Of(*this), "/vb.htm?videocodec=0&getchandeviceip", &body) != 0)
        return -1;
    // The answer is "getchandeviceip=<address>" and a line break; only the address is kept.
    channel->SetIP(AnsiToWide(CgiAnswerValue(body)));
    return 0;
}
