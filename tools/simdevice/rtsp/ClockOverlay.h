#pragma once
// The running clock drawn into each picture of a test stream without a text renderer: digits of
// a small built-in font go straight into the picture's brightness plane. A font renderer keeps
// caches that every pipeline of the process shares, and streams drawing at once broke them.
#include <cstdint>
#include <string>

typedef struct _GstElement GstElement;

// "H:MM:SS.mmm" of a time in nanoseconds.
std::string ClockText(std::uint64_t nanoseconds);

// Draws the text (digits, ':' and '.'; anything else as a blank) light on a dark box at the top
// left of an 8-bit plane, each font dot `scale` pixels square. What does not fit is left out.
void DrawClockText(std::uint8_t* plane, int stride, int width, int height, const std::string& text, int scale);

// From now on, every raw I420 picture leaving the element carries its time. False when the
// element has no "src" pad.
bool AddClockOverlay(GstElement* element);
