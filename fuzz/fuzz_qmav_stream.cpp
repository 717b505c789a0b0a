// The player's stream mode on fed bytes, as an NVR on the network could send them:
// the first 20 bytes are the stream description, then units of
// [2-byte length][unit bytes], each fed as one unit, with every picture that
// comes out decoded. Nothing fed may crash the player or make it reserve
// memory beyond its buffer.
#include "sdk/qmavplayer/StreamSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(QM_STREAM_PARAM)) return 0;
    QM_STREAM_PARAM description;
    std::memcpy(&description, data, sizeof description);
    data += sizeof description;
    size -= sizeof description;
    qmav::StreamSource source(description);
    if (!source.open()) return 0;
    std::uint32_t frameTime = 0;
    while (size >= 2) {
        const std::size_t length = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
        QM_FRAME_DESC frame{};
        frame.frameTime = frameTime += 40;
        source.input(data + 2, int(length), &frame);
        data += 2 + length;
        size -= 2 + length;
        qmav::Picture picture;
        while (source.next(picture) == qmav::PictureSource::Fetch::Picture) {
        }
    }
    int capacity = 0, used = 0, waiting = 0;
    source.bufferInfo(capacity, used, waiting);
    if (used < 0 || used > capacity) __builtin_trap();
    source.reset();
    return 0;
}
