#include "foundation/global.h"

#include <array>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character: its place in the alphabet, 0 for the fill character, 255 otherwise.
constexpr std::array<uint8_t, 256> makeBase64Values() {
    std::array<uint8_t, 256> values{};
    for (auto& v : values) v = 255;
    for (int i = 0; i < 64; ++i) values[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    values['='] = 0;
    return values;
}
constexpr auto kBase64Values = makeBase64Values();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3f] : '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 3) / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint8_t v[4] = {0, 0, 0, 0};
        size_t significant = 0;  // characters of this group that carry data
        for (size_t k = 0; k < 4 && i + k < text.size(); ++k) {
            v[k] = kBase64Values[static_cast<uint8_t>(text[i + k])];
            if (text[i + k] != '=') significant = k + 1;
        }
        const char decoded[3] = {static_cast<char>((v[0] << 2) | (v[1] >> 4)),
                                 static_cast<char>((v[1] << 4) | (v[2] >> 2)),
                                 static_cast<char>((v[2] << 6) | v[3])};
        // One character carries 6 bits; a byte needs 8, so n characters give n - 1 bytes.
        out.append(decoded, significant > 1 ? significant - 1 : 0);
    }
    return out;
}
