// libFuzzer target for the LAN search reply reader: any datagram a host on the LAN may send.
// A datagram must be recognised or dropped without reading outside it, and every row it gives
// must carry a dotted IPv4 address and texts no longer than their fields.
#include "config/LanSearchProtocol.h"

#include <cstdio>
#include <cstdlib>

using namespace lansearch;

namespace {
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = RecognizeDatagram(data, size);
    if (!reply) return 0;
    Check(reply->bytes.size() == kReplySize[int(reply->form)], "reply has its form's size");
    const auto row = ReplyToRow(*reply);
    if (!row) return 0;
    Check(IsDottedIPv4(row->address), "row address is dotted IPv4");
    Check(row->name.size() <= 96 && row->mac.size() <= 40 && row->model.size() <= 11, "texts bounded");
    const int channels = row->channels.toInt();
    Check(channels >= 1 && channels <= 255, "channel count 1..255");
    const DerivedDevice device = DeriveDevice(*row);
    if (device.addable) {
        Check(device.devicePort >= 0 && device.devicePort <= 65535, "added port in range");
        Check(device.name.startsWith(QLatin1String("IPC_")) || device.name.startsWith(QLatin1String("NVR_")) ||
                  device.name.startsWith(QLatin1String("DVR_")),
              "added name formed");
    }
    return 0;
}
