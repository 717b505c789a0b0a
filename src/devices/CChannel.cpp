#include "devices/CChannel.h"

#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "sdk/parvox/Parvox.h"

CChannel::CChannel() { m_Record.nType = DEV_CHANNEL; }

CChannel::CChannel(const DeviceRecord& record) : CIDevice(record) { m_Record.nType = DEV_CHANNEL; }

CChannel::~CChannel() = default;

// Without a parent a forwarded question falls back to the channel's own record, so a
// mistake shows as a wrong value rather than a crash.
int CChannel::GetParentID() {
    CIDevice* parent = GetParent();
    return parent ? parent->GetID() : m_Record.ParentID;
}

// A held parent must be there; one looked up may have been deleted meanwhile.
#define FORWARD_TO_PARENT(call)                              \
    if (CIDevice* parent = GetParent()) return parent->call; \
    Q_ASSERT(m_parentUniqueId != 0);                         \
    return CIDevice::call

int CChannel::GetSpare1() { FORWARD_TO_PARENT(GetSpare1()); }
int CChannel::GetAreaID() { FORWARD_TO_PARENT(GetAreaID()); }
const QString& CChannel::GetIP() { FORWARD_TO_PARENT(GetIP()); }
int CChannel::GetBackPort() { FORWARD_TO_PARENT(GetBackPort()); }
int CChannel::GetPort() { FORWARD_TO_PARENT(GetPort()); }
int CChannel::GetHttpPort() { FORWARD_TO_PARENT(GetHttpPort()); }
const QString& CChannel::GetUserName() { FORWARD_TO_PARENT(GetUserName()); }
const QString& CChannel::GetPassword() { FORWARD_TO_PARENT(GetPassword()); }

#undef FORWARD_TO_PARENT

CIDevice* CChannel::GetParent() {
    if (m_parentUniqueId == 0) return m_pParent;
    return g_pDeviceCache ? g_pDeviceCache->FindDevice(m_parentUniqueId) : nullptr;
}

int CChannel::SetParent(CIDevice* device) {
    m_pParent = device;
    m_parentUniqueId = 0;
    if (device) m_Record.ParentID = device->GetID();
    return 1;
}

int CChannel::SetParentByUniqueID(uint32_t parentUniqueId) {
    m_pParent = nullptr;
    m_parentUniqueId = parentUniqueId;
    if (CIDevice* device = GetParent()) m_Record.ParentID = device->GetID();
    return 1;
}

int CChannel::VideoEnhanceMode(int mode) {
    const intptr_t handle = PreviewHandle();
    return handle != 0 ? NET_VideoEnhanceMode(handle, mode) : 0;
}
