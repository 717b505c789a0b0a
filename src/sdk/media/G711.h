#pragma once
#include <cstdint>

namespace media {

// G.711 A-law of one 16-bit sample, the talk channel's coding.
std::uint8_t EncodeAlaw(std::int16_t sample);

}  // namespace media
