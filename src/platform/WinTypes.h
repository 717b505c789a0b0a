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
