#pragma once
// A DVR, NVR or encoder server (kind 1), or the maker's own NVR (kind 16, set by the
// loader after construction). Holds a table of up to 16 channel pointers, which it does
// not own, and asks an NVR about its channels over the device CGI.
#include "devices/CIDevice.h"

class CDVS : public CIDevice {
public:
    static constexpr int kMaxChannels = 16;

    explicit CDVS(const DeviceRecord& record);
    ~CDVS() override;

    CIDevice* GetChannel(int index) override;
    int AddChannel(CIDevice* channel, int index) override;

    virtual int OpenChannel(int index);          // 117
    virtual int CheckHttp();                     // 118
    virtual int GetChannelCount(int index);      // 119
    virtual int GetChannelDeviceIP(int index);   // 120

    int ChannelCount() const { return m_ChannelCount; }

private:
    // The table slot for index (-1: the next free one); -1 when there is none.
    int TableSlot(int index) const;

    int m_ChannelCount = 0;
    CIDevice* m_Channels[kMaxChannels] = {};
};
