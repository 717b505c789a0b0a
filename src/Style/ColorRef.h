#pragma once
// Colours as the skin's layout and widget calls give them: COLORREF values laid out 0x00BBGGRR,
// and the text-drawing flags of the owner-drawn widgets.
#include <QtGui/QColor>
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGBRef(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

inline QColor ColorFromRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Text-drawing flags (values of the system text-drawing call).
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EDITCONTROL = 0x2000;

// The Qt alignment and wrapping flags of a DT_ combination.
int TextFlagsFromDT(unsigned format);
