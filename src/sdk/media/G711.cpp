#include "G711.h"

namespace media {

std::uint8_t EncodeAlaw(std::int16_t sample) {
    // 13-bit magnitude, sign in bit 7, then segment and mantissa; even bits inverted.
    int value = sample >> 3;
    std::uint8_t sign = 0x80;
    if (value < 0) {
        value = -value - 1;
        sign = 0x00;
    }
    int segment = 0;
    for (int limit = 0x1F; value > limit && segment < 8; limit = (limit << 1) | 1) ++segment;
    std::uint8_t code;
    if (segment >= 8)
        code = 0x7F;
    else if (segment < 2)
        code = std::uint8_t((segment << 4) | ((value >> 1) & 0x0F));
    else
        code = std::uint8_t((segment << 4) | ((value >> segment) & 0x0F));
    return std::uint8_t((code | sign) ^ 0x55);
}

}  // namespace media
