#pragma once
// A device's stream relayed by a transfer server: the connection goes to the server, whose
// record also carries the user value and the message callback; the device's record names
// the destination (address, port, channel code) and the credentials the device checks.
#include "sdk/media/DeviceLoginInfo.h"

// Turns the options made from the server's record into those of the relayed stream.
void ApplyTransferDestination(const media::DeviceLoginInfo& device, media::StreamOptions& options);
