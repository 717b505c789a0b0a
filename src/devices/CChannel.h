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
    int VideoEnhanceMode(int mode) override;

private:
    CIDevice* m_pParent = nullptr;
    QString m_Texts[8];  // texts keyed 0 to 7; kept empty, nothing reads them
};
