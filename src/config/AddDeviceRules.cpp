/*
 * Holds the add-device decisions as plain functions over values: the table of device types, the
 * ordered checks of the input, and the link type, stream type and name given to new channels.
 * Registry and database answers come in through callbacks, so nothing here opens a window or a
 * query itself.
 */
#include "config/AddDeviceRules.h"

#include "config/PropertyPageRules.h"
#include "devices/DeviceKinds.h"
#include "devices/RecordPathPart.h"
#include "foundation/global.h"

namespace {
// ui-text-ids: 10049 10122 10538 10701 10292 10812 10063 10060 10062 10075 10061 10009 10542 10010 10820 11038
constexpr DeviceTypeEntry kTypes[kDeviceTypeCount] = {
    {DEV_DVS, 0, 16, true},
    {DEV_IPC, 0, 1, false},
    {DEV_QMNVR, 2, 16, false},
    {DEV_IPC, MODEL_LORVANE, 1, false},
    {DEV_IPC, MODEL_PRIVATE_IPC, 1, false},
};
}  // namespace

const DeviceTypeEntry& DeviceTypeAt(int position) {
    return kTypes[position >= 0 && position < kDeviceTypeCount ? position : kDefaultDeviceType];
}

// The checks run in order and the first refusal returns, so later checks may rely on earlier ones.
// A lookup left empty skips its check, or counts as 0 stored channels.
AddDeviceRefusal FirstAddDeviceRefusal(const AddDeviceInput& in, const AddDeviceLookups& lookups) {
    if (in.name.isEmpty()) return {1, 10049, 0, 10122};
    if (HasForbiddenChar(in.name)) return {2, 10538, 10701, 10292};
    if (lookups.isNameUsed && lookups.isNameUsed(in.name)) return {3, 10812, 0, 10292};
    // Anything but a plain host name or IP address counts as no address: the address becomes part
    // of record folder names and of the device's web address.
    if (!IsPlainHostAddress(in.address)) return {4, 10063, 0, 10060};
    // Port 0 passes; -1 and 65536 are refused.
    if (!in.devicePortIsNumber || in.devicePort < 0 || in.devicePort > 65535) return {5, 10062, 0, 10060};
    if (in.httpPort.isEmpty()) return {6, 10075, 0, 10060};
    if (!IsPortTextInRange(in.httpPort)) return {7, 10062, 0, 10060};
    if (!in.channelCountIsNumber || in.channelCount < 0 || in.channelCount > kMaxDeviceChannels)
        return {8, 10061, 0, 10060};
    if (in.userName.isEmpty()) return {9, 10009, 0, 10122};
    if (HasForbiddenChar(in.userName)) return {10, 10542, 10701, 10292};
    if (in.password.isEmpty()) return {11, 10010, 0, 10122};
    if (lookups.isAddressUsed && lookups.isAddressUsed(in.address, QString::number(in.devicePort)))
        return {12, 10820, 0, 10122};
    const int stored = lookups.storedChannelRows ? lookups.storedChannelRows() : 0;
    // With 300 channels stored, 60 more reach the limit of 360 and pass, while 61 are refused.
    if (stored + in.channelCount > kMaxInstalledChannels) return {13, 11038, 0, 10292};
    return {};
}

int DeviceLinkType(int nType, int connectionMode) {
    if (nType != DEV_DVS) return kCameraLinkType;
    // A recorder with no mode chosen (-1) gets the proposed mode 1.
    return connectionMode >= 0 && connectionMode < kConnectionModeCount ? connectionMode : kProposedConnectionMode;
}

ChannelRowValues ChannelRowFor(int nType, int linkType) {
    // A recorder's channels that stream straight from it use the sub-stream.
    if (nType == DEV_DVS && linkType == 1) return {1, QStringLiteral("1")};
    return {linkType, QStringLiteral("0")};
}

QString ProposedChannelName(const QString& prefix, int number) {
    // Pads to two digits: 7 gives "07", while 123 stays "123".
    return prefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}
