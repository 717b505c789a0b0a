#pragma once
// The rules of the add-device dialog that need no window: what each device type writes and
// proposes, and the ordered checks of OK. Kept apart from the widgets so they are tested as tables.
#include <QtCore/QString>
#include <functional>

// One entry of the device-type list, in list order.
struct DeviceTypeEntry {
    int nType;             // DevMng.nType written
    int devModel;          // DevMng.DevModel written
    int proposedChannels;  // channel count set when the entry is chosen
    bool connectionMode;   // the connection-mode list and playback port are used (recorders)
};
constexpr int kDeviceTypeCount = 5;
constexpr int kDefaultDeviceType = 4;
// Entry of a list position; positions outside the list read as the default entry.
const DeviceTypeEntry& DeviceTypeAt(int position);

// Connection modes are the ChnLinkType values 0..3; a recorder proposes 1.
constexpr int kConnectionModeCount = 4;
constexpr int kProposedConnectionMode = 1;
// Channels that the whole installation may hold.
constexpr int kMaxInstalledChannels = 360;
constexpr int kMaxDeviceChannels = 64;
// The link type of the channels of every device that is not a recorder.
constexpr int kCameraLinkType = 3;

// What the operator typed, as OK reads it. A port or count that is no integer is kept as
// "not a number" so that its check refuses it.
struct AddDeviceInput {
    QString name, address, httpPort, userName, password;
    bool devicePortIsNumber = true, channelCountIsNumber = true;
    int devicePort = 0, channelCount = 0;
};

// The answers the checks need from the registry and the database.
struct AddDeviceLookups {
    std::function<bool(const QString& name)> isNameUsed;
    std::function<bool(const QString& address, const QString& port)> isAddressUsed;
    std::function<int()> storedChannelRows;
};

// The first check that refuses: its number (1..13), the message (a UI text, optionally followed
// directly by a second one) and the caption. Number 0: every check passed.
struct AddDeviceRefusal {
    int check = 0;
    int text = 0;
    int textSuffix = 0;
    int caption = 0;
};
AddDeviceRefusal FirstAddDeviceRefusal(const AddDeviceInput& input, const AddDeviceLookups& lookups);

// The channel rows of one device: link type, StreamType written, and whether the recorder's
// straight-stream form (link type 1) is used.
struct ChannelRowValues {
    int linkType;
    QString streamType;
};
ChannelRowValues ChannelRowFor(int nType, int linkType);
// The link type a device of the type gets from the connection mode chosen (-1: none chosen).
int DeviceLinkType(int nType, int connectionMode);
// "<prefix>01", "<prefix>02", ... "<prefix>12": the name of channel number.
QString ProposedChannelName(const QString& prefix, int number);
