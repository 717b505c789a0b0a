#pragma once
// A video channel of a device (or the one channel of an IP camera). It answers address,
// ports, credentials and area with its parent device's values, so stream operations can
// run on the channel alone. Give it its device (SetParent) before using those.
#include "devices/CIDevice.h"

class CChannel : public CIDevice {
public:
    CChannel();
    explicit CChannel(const DeviceRecord& record);
    ~CChannel() override;

    int GetParentID() override;
    int GetSpare1() override;
    int GetAreaID() override;
    const QString& GetIP() override;
    int GetBackPort() override;
    int GetPort() override;
    int GetHttpPort() override;
    const QString& GetUserName() override;
    const QString& GetPassword() override;

    CIDevice* GetParent() override;
    int SetParent(CIDevice* device) override;
    // For a copy of a channel that may outlive its device (an alarm pop-up's channel): keeps the
    // device's run-time identifier instead of its address and finds the device in the registry
    // at each use, so a device deleted meanwhile reads as no parent, never as freed memory.
    // SetParent goes back to a held pointer.
    int SetParentByUniqueID(uint32_t parentUniqueId);
    int VideoEnhanceMode(int mode) override;

private:
    CIDevice* m_pParent = nullptr;
    uint32_t m_parentUniqueId = 0;  // not 0: the parent is looked up, m_pParent is unused
    QString m_Texts[8];  // texts keyed 0 to 7; kept empty, nothing reads them
};
