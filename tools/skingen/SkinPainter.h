#pragma once
// Draws one skin image in the program's flat look.
#include "SkinTable.h"
#include <QtGui/QImage>

// The palette every image shares, so the skin reads as one piece.
namespace SkinPalette {
constexpr QRgb Accent = 0xFF0086DF;      // RGB(0, 134, 223): menu body, highlights
constexpr QRgb AccentDark = 0xFF0B4F8A;  // title bands
constexpr QRgb AccentLight = 0xFFBDCBE7; // RGB(189, 203, 231): hover boxes
constexpr QRgb Body = 0xFFF3F6FA;        // dialog bodies
constexpr QRgb Border = 0xFFC9D4E1;
constexpr QRgb Text = 0xFF1E2A36;
constexpr QRgb Muted = 0xFF8A97A6;
constexpr QRgb Alarm = 0xFFD9363E;
constexpr QRgb Ok = 0xFF2E9E5B;
constexpr QRgb Warn = 0xFFE8A317;
}  // namespace SkinPalette

QImage PaintSkinImage(const SkinImage& image);
