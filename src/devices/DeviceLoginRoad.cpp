/*
 * Chooses how a channel's stream is reached and fills the connection records for that road.
 * BuildDeviceLoginRoad asks ChooseStreamRoad first, then hands over to the code for that road;
 * apart from the CGI road, the builders start from ParentRecord and change the fields that differ.
 * The transfer and CGI roads need data that the caller brings along, and without it an empty road
 * of kind None comes back. Building a transfer road also changes the parent, because it advances
 * the address toggle.
 */
#include "devices/DeviceLoginRoad.h"

#include "devices/CIDevice.h"
#include "devices/DeviceRecord.h"
#include "devices/VtduInfo.h"
#include "platform/CodePage.h"

namespace {

constexpr int kQmDefaultRecorderPort = 8670;
constexpr int kCameraRtspPort = 554;
constexpr int kCameraQmPort = 80;
constexpr uint16_t kNvrChannelPortB = 1037;

void SetText(char (&field)[128], const QString& text) { media::SetLoginField(field, WideToAnsi(text).c_str()); }
void SetText(char (&field)[32], const QString& text) { media::SetLoginField(field, WideToAnsi(text).c_str()); }

// The model counts whatever the kind is, so a recorder of kind 1 with model 3 is a Qm device too.
// That is why QmRoad tests for both recorder kinds.
bool IsQmDevice(CIDevice& parent) {
    return parent.GetType() == DEV_QMNVR || parent.GetParam()->DevModel == MODEL_PRIVATE_IPC;
}

// Address, credentials, protocol and user value from the parent, as most roads take them.
media::DeviceLoginInfo ParentRecord(CIDevice& parent, CIDevice& channel, int channelCode, uint32_t userValue) {
    media::DeviceLoginInfo info{};
    SetText(info.address, parent.GetIP());
    info.port = parent.GetPort();
    info.channelCode = channelCode;
    SetText(info.user, parent.GetUserName());
    SetText(info.password, parent.GetPassword());
    // The protocol comes from the channel, while the address, ports and login come from the
    // parent.
    info.protocol = static_cast<uint8_t>(channel.GetProtocolType());
    info.portB = static_cast<uint16_t>(parent.GetHttpPort());
    info.userValue = userValue;
    info.callback = &ForwardDeviceMessage;
    return info;
}

// ChNo starts at 1 and the stream type fills the last digit: channel 3 on the sub-stream gives (3
// - 1) * 10 + 1 = 21, channel 1 on the main stream gives 0.
int NvrChannelCode(CIDevice& channel, int streamType) { return (channel.GetParam()->ChNo - 1) * 10 + streamType; }

DeviceLoginRoad QmRoad(CIDevice& parent, CIDevice& channel, int streamType, uint32_t userValue) {
    DeviceLoginRoad road;
    road.road = StreamRoad::QmLogin;
    const bool recorder = parent.GetType() == DEV_DVS || parent.GetType() == DEV_QMNVR;
    road.info = ParentRecord(parent, channel, recorder ? NvrChannelCode(channel, streamType) : streamType, userValue);
    if (recorder && road.info.port == 0) road.info.port = kQmDefaultRecorderPort;
    // A camera row holding the RTSP port 554, which is also the record's default, goes to port 80
    // on this road. Any other camera port is kept.
    if (!recorder && road.info.port == kCameraRtspPort) road.info.port = kCameraQmPort;
    road.info.flagA = 1;
    road.info.flagB = recorder ? 1 : 0;
    return road;
}

DeviceLoginRoad TransferRoad(CIDevice& parent, CIDevice& channel, int streamType, uint32_t userValue,
                             const VtduInfo& server) {
    // Successive builds alternate between the server's two addresses when it has a public one.
    // From the initial toggle of -1 the first build takes SvrIP and stores 0, the second takes the
    // public address and stores 1, the third is back at SvrIP with 0. The stored value names the
    // address just used, so a build made merely to look at the records also moves the toggle.
    std::string serverAddress = server.SvrIP;
    if (!server.SvrPublicNetworkIP.empty()) {
        if (parent.GetVtduAddrToggle() == 0) {
            serverAddress = server.SvrPublicNetworkIP;
            parent.SetVtduAddrToggle(1);
        } else {
            parent.SetVtduAddrToggle(0);
        }
    }
    DeviceLoginRoad road;
    road.road = StreamRoad::Transfer;
    road.server = ParentRecord(parent, channel, streamType, userValue);
    // The server's record keeps the parent's login and the channel's protocol; only the address
    // and the two ports are replaced.
    media::SetLoginField(road.server.address, serverAddress.c_str());
    road.server.port = server.svrPort;
    road.server.portB = static_cast<uint16_t>(server.svrWebPort);
    road.info = ParentRecord(parent, channel, streamType, 0);
    road.info.callback = nullptr;
    return road;
}

DeviceLoginRoad NvrCgiRoad(CIDevice& parent, CIDevice& channel, int streamType, uint32_t userValue,
                           const NvrChannelAnswers& answers) {
    DeviceLoginRoad road;
    road.road = StreamRoad::NvrChannelCgi;
    media::DeviceLoginInfo& info = road.info;
    SetText(info.address, parent.GetIP());
    // The NVR's address has to be in place before this call: on link type 0 the camera's address
    // overwrites it, and in the reverse order the camera's address would be lost.
    ApplyNvrChannelAnswers(info, answers, channel.GetChnLinkType() == 0);
    // The port is the channel's own, not the parent's, and the channel code is the bare stream
    // type, without the channel number that NvrChannelCode would add.
    info.port = channel.GetParam()->DevPort;
    info.channelCode = streamType;
    info.protocol = 1;
    info.portB = kNvrChannelPortB;
    info.userValue = userValue;
    // Without the callback the main frame would never hear that such a channel's link dropped
    // or came back, nor of the files its recording wrote.
    info.callback = &ForwardDeviceMessage;
    return road;
}

}  // namespace

void ApplyNvrChannelAnswers(media::DeviceLoginInfo& info, const NvrChannelAnswers& answers, bool cameraAddress) {
    if (cameraAddress) media::SetLoginField(info.address, answers.address.c_str());
    media::SetLoginField(info.user, answers.user.c_str());
    media::SetLoginField(info.password, answers.password.c_str());
}

void ForwardDeviceMessage(long handle, long message, std::intptr_t value, std::uint32_t userValue) {
    // The pointer is read once into a local, so the test and the call use the same callback.
    if (DeviceMsgCallback callback = CIDevice::MsgCallback())
        callback(static_cast<intptr_t>(handle), static_cast<int>(message), value, userValue);
}

// The order of the tests decides. A transfer server wins over every kind and model, and the Qm
// test must come before the recorder test, or a kind 1 recorder with model 3 would be sorted by
// its link type. The link type matters only for the remaining kind 1 recorders; other parents go
// straight to Parvox.
StreamRoad ChooseStreamRoad(CIDevice& parent, CIDevice& channel) {
    if (parent.GetVtduID() != 0) return StreamRoad::Transfer;
    if (IsQmDevice(parent)) return StreamRoad::QmLogin;
    if (parent.GetType() == DEV_DVS) {
        switch (channel.GetChnLinkType()) {
        case 0:
        case 2: return StreamRoad::NvrChannelCgi;
        case 1: return StreamRoad::Parvox;
        default: return StreamRoad::None;
        }
    }
    return StreamRoad::Parvox;
}

int AlarmEventPort(CIDevice& parent, CIDevice& channel) {
    const StreamRoad road = ChooseStreamRoad(parent, channel);
    if (road != StreamRoad::QmLogin && road != StreamRoad::Parvox) return 0;
    const int port = parent.GetHttpPort();
    // A port outside 1 to 65535 counts as no event port, so 70000 gives 0 just as an unset one
    // does.
    return port > 0 && port <= 65535 ? port : 0;
}

DeviceLoginRoad BuildDeviceLoginRoad(CIDevice& parent, CIDevice& channel, int streamType, uint32_t userValue,
                                     const VtduInfo* server, const NvrChannelAnswers* answers) {
    switch (ChooseStreamRoad(parent, channel)) {
    case StreamRoad::Transfer:
        if (!server) return {};
        return TransferRoad(parent, channel, streamType, userValue, *server);
    case StreamRoad::QmLogin: return QmRoad(parent, channel, streamType, userValue);
    case StreamRoad::NvrChannelCgi:
        if (!answers) return {};
        return NvrCgiRoad(parent, channel, streamType, userValue, *answers);
    case StreamRoad::Parvox: {
        DeviceLoginRoad road;
        road.road = StreamRoad::Parvox;
        const bool throughNvr = parent.GetType() == DEV_DVS;
        road.info = ParentRecord(parent, channel, throughNvr ? NvrChannelCode(channel, streamType) : streamType,
                                 userValue);
        // Through a recorder, portB repeats the parent's device port in place of the HTTP port
        // that ParentRecord put there. The HTTP port still goes out in eventPort.
        if (throughNvr) road.info.portB = static_cast<uint16_t>(parent.GetPort());
        road.opensLorvane = !throughNvr && parent.GetParam()->DevModel == MODEL_LORVANE;
        road.eventPort = AlarmEventPort(parent, channel);
        return road;
    }
    case StreamRoad::None: break;
    }
    return {};
}
