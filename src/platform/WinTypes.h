#pragma once
// Colour values as the file formats and settings keep them: red in the low byte.
#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGB(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xffu) | ((green & 0xffu) << 8) | ((blue & 0xffu) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xffu; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xffu; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xffu; }

// A rectangle whose right and bottom edges are exclusive, as the platform's rectangles are.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};
