#pragma once
// The main-stream view of a preview window as pure decisions: whether a double click opens or
// closes it, and the connection records of the window's own main-stream connection for each road
// to the device. Filling the records touches no network, so each road is checked field by field.
#include "sdk/media/DeviceLoginInfo.h"

#include <cstdint>

class CIDevice;
struct VtduInfo;

// ---- Double click ----

enum class MainStreamAction { Nothing, Open, Close };

struct DoubleClickFacts {
    bool singleWindow = false;  // the window is in single-window mode after the click
    int windowCount = 1;        // windows of the grid's layout
    bool settingOn = false;     // MainStreamOnDbClick
    bool hasChannel = false;
    int linkState = 0;          // 1 linked
    int streamType = 0;         // 0 the channel already plays its main stream
};

// Entering single-window mode in a grid of several windows opens the main stream of a linked
// channel that plays a lower stream, when the setting asks for it; leaving it, or a one-window
// grid, closes it.
MainStreamAction MainStreamOnDoubleClick(const DoubleClickFacts& facts);

// ---- Connection records ----

enum class MainStreamLibrary {
    None,      // nothing to open
    Transfer,  // NET_ClientStart_Trans(server, info, 1)
    Parvox,    // Parvox_ClientStart(info, 0)
    QmLogin,   // QM_NET_Login(info), then QM_NET_ClientStart(login, info, 0)
};

struct MainStreamRecords {
    MainStreamLibrary library = MainStreamLibrary::None;
    media::DeviceLoginInfo info{};    // the device's record
    media::DeviceLoginInfo server{};  // the transfer server's record (Transfer only)
};

// The stream asked for is always the main stream: where the program builds the channel field it
// is (channel number - 1) * 10.
int MainStreamChannelField(CIDevice& channel);

// The records for the channel of `device`. `server` is the device's transfer server, null when the
// device has none or the registry does not know it (then nothing opens). `userValue` and
// `callback` go into the record that carries the stream's messages.
MainStreamRecords BuildMainStreamRecords(CIDevice& device, CIDevice& channel, const VtduInfo* server,
                                         std::uint32_t userValue, media::DeviceMessageCallback callback);
