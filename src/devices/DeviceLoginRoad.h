#pragma once
// How a channel reaches its stream: which device library, and the connection records
// filled for it from the parent device, the channel and (for an NVR's own cameras) the
// NVR's CGI answers. Building the records touches no network, so every road can be
// checked field by field.
#include "sdk/media/DeviceLoginInfo.h"

#include <cstdint>
#include <string>

class CIDevice;
struct VtduInfo;

enum class StreamRoad {
    None,         // nothing to connect to
    Transfer,     // Parvox through a transfer server (NET_ClientStart_Trans)
    QmLogin,      // QMAGRAccess login, then a stream on it
    Parvox,       // Parvox stream straight to the address in the record
    NvrChannelCgi // Parvox to a camera whose address or port the NVR gives by CGI
};

// What the NVR told about one of its channels (link types 0 and 2).
struct NvrChannelAnswers {
    std::string address;  // empty on link type 2: the NVR's own address is used
    std::string user;
    std::string password;
};

struct DeviceLoginRoad {
    StreamRoad road = StreamRoad::None;
    media::DeviceLoginInfo info{};    // the device's record (the stream's, on every road)
    media::DeviceLoginInfo server{};  // the transfer server's record (Transfer only)
    bool opensLorvane = false;        // an IP camera of the Lorvane model
    // The device's HTTP port, where a Parvox stream with the message callback hears its
    // channel's alarms (Parvox_ClientStartEvents); 0 on the roads that report none.
    int eventPort = 0;
};

// The road a channel of the parent takes, without the records: needs CGI answers when it
// is NvrChannelCgi.
StreamRoad ChooseStreamRoad(CIDevice& parent, CIDevice& channel);

// The filled records. server is the transfer server's record (road Transfer; the parent's
// address toggle advances as a connection uses it); answers are the NVR's (NvrChannelCgi).
DeviceLoginRoad BuildDeviceLoginRoad(CIDevice& parent, CIDevice& channel, int streamType, uint32_t userValue,
                                     const VtduInfo* server, const NvrChannelAnswers* answers);

// Puts the NVR's answers into a record of the NvrChannelCgi road: the login, and the address when
// the camera has one of its own (link type 0; on link type 2 the NVR's address stays).
void ApplyNvrChannelAnswers(media::DeviceLoginInfo& info, const NvrChannelAnswers& answers, bool cameraAddress);

// The port on which the parent reports the alarms of this channel: its HTTP port on the roads
// that start the stream with the message callback straight to the device (a login of the
// maker's own protocol, a recorder's channel through the recorder, an IP camera); 0 on the
// others (a transfer server between, or a camera whose address the recorder gives).
int AlarmEventPort(CIDevice& parent, CIDevice& channel);

// The record's message callback: hands each library message on to CIDevice's class-wide
// callback, when one is set.
void ForwardDeviceMessage(long handle, long message, std::intptr_t value, std::uint32_t userValue);
