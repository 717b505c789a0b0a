/*
 * Decides when a window opens its own main-stream connection and fills the login records for it.
 * BuildMainStreamRecords first looks for a transfer server, then chooses by device type and, for
 * DEV_DVS, by the channel's link type. The chosen library tells the caller which records to use;
 * None means there is nothing to open. Nothing here connects.
 */
#include "liveview/MainStreamRoad.h"

#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/VtduInfo.h"
#include "platform/CodePage.h"

namespace {

constexpr int kQmDefaultRecorderPort = 8670;

// The login fields hold ANSI bytes, so the wide text is converted first; one overload serves each
// field size in use.
void SetText(char (&field)[128], const QString& text) { media::SetLoginField(field, WideToAnsi(text).c_str()); }
void SetText(char (&field)[32], const QString& text) { media::SetLoginField(field, WideToAnsi(text).c_str()); }

// The device's address, ports and credentials with the channel's protocol: what most roads take.
media::DeviceLoginInfo DeviceRecordOf(CIDevice& device, CIDevice& channel, int channelField) {
    // Zeroed first, so the flags, callback and user value stay empty unless a road sets them.
    media::DeviceLoginInfo info{};
    SetText(info.address, device.GetIP());
    info.port = device.GetPort();
    info.portB = static_cast<uint16_t>(device.GetHttpPort());
    info.channelCode = channelField;
    info.protocol = static_cast<uint8_t>(channel.GetProtocolType());
    SetText(info.user, device.GetUserName());
    SetText(info.password, device.GetPassword());
    return info;
}

void SetMessages(media::DeviceLoginInfo& info, std::uint32_t userValue, media::DeviceMessageCallback callback) {
    info.userValue = userValue;
    info.callback = callback;
}

// A channel of a recorder reached as the recorder's own camera (link types 0 and 2): the login
// the channel's last connect was given by the recorder.
media::DeviceLoginInfo NvrCameraRecord(CIDevice& channel) {
    // Address, port and credentials all come from the login kept on the channel, not from the
    // recorder's own settings.
    const NvrChannelLogin& kept = channel.NvrLogin();
    media::DeviceLoginInfo info{};
    media::SetLoginField(info.address, kept.address.c_str());
    info.port = kept.port;
    info.protocol = static_cast<uint8_t>(kept.protocol);
    info.portB = kept.portValueB;
    info.channelCode = 0;
    // The kept arrays may be filled to the last byte without a terminator, so strnlen bounds the
    // read before a terminated copy is made.
    media::SetLoginField(info.user, std::string(kept.userName, strnlen(kept.userName, sizeof kept.userName)).c_str());
    media::SetLoginField(info.password,
                         std::string(kept.password, strnlen(kept.password, sizeof kept.password)).c_str());
    return info;
}

}  // namespace

MainStreamAction MainStreamOnDoubleClick(const DoubleClickFacts& facts) {
    // Tested before anything else, so closing depends on neither the setting nor the link.
    if (!facts.singleWindow || facts.windowCount == 1) return MainStreamAction::Close;
    const bool wanted = facts.settingOn && facts.hasChannel && facts.linkState == 1 && facts.streamType != 0;
    return wanted ? MainStreamAction::Open : MainStreamAction::Nothing;
}

// Channel 1 gives 0 and channel 3 gives 20.
int MainStreamChannelField(CIDevice& channel) { return (channel.GetChannelNo() - 1) * 10; }

MainStreamRecords BuildMainStreamRecords(CIDevice& device, CIDevice& channel, const VtduInfo* server,
                                         std::uint32_t userValue, media::DeviceMessageCallback callback) {
    MainStreamRecords out;
    const int field = MainStreamChannelField(channel);
    if (device.GetVtduID() != 0) {
        // A device assigned to a transfer server is not tried directly when that server is
        // unknown: the library stays None.
        if (!server) return out;
        out.library = MainStreamLibrary::Transfer;
        // The server is logged in to with the device's user, password and protocol; only the
        // address and both ports are then replaced by the server's own.
        out.server = DeviceRecordOf(device, channel, 0);
        media::SetLoginField(out.server.address, server->SvrIP.c_str());
        out.server.port = server->svrPort;
        out.server.portB = static_cast<uint16_t>(server->svrWebPort);
        // On this road the messages come through the server's record, so out.info carries no
        // callback.
        SetMessages(out.server, userValue, callback);
        out.info = DeviceRecordOf(device, channel, field);
        return out;
    }
    switch (device.GetType()) {
    case DEV_DVS:
        switch (channel.GetChnLinkType()) {
        case 0:
        case 2: out.info = NvrCameraRecord(channel); break;
        case 1:
            out.info = DeviceRecordOf(device, channel, field);
            // Through the recorder, like the channel's own stream: the second port is the recorder's.
            out.info.portB = static_cast<uint16_t>(device.GetPort());
            break;
        // Any other link type leaves before a library is set, so nothing opens.
        default: return out;
        }
        out.library = MainStreamLibrary::Parvox;
        break;
    case DEV_QMNVR:
        out.info = DeviceRecordOf(device, channel, field);
        // Only a port of 0 is replaced; a configured port is kept.
        if (out.info.port == 0) out.info.port = kQmDefaultRecorderPort;
        out.info.flagA = 1;
        out.info.flagB = 1;  // the source is a recorder's channel, not an IP camera
        out.library = MainStreamLibrary::QmLogin;
        break;
    default:
        // Here the channel field is 0 whatever the channel's number, unlike the recorder roads.
        out.info = DeviceRecordOf(device, channel, 0);
        out.library = device.GetParam()->DevModel == MODEL_PRIVATE_IPC ? MainStreamLibrary::QmLogin
                                                                        : MainStreamLibrary::Parvox;
        if (out.library == MainStreamLibrary::QmLogin) out.info.flagA = 1;
        break;
    }
    // Has to follow the switch: each case assigns the whole record and would wipe a callback set
    // earlier.
    SetMessages(out.info, userValue, callback);
    return out;
}
