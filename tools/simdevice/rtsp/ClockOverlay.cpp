/*
 * Draws each picture's own timestamp into its brightness plane, as white digits in a black box at
 * the top left. AddClockOverlay hangs DrawTime on an element's src pad; for a buffer that passes,
 * DrawTime checks the format, gets the text from ClockText and has DrawClockText paint it through
 * Fill and GlyphOf. No state is kept between buffers, and pictures that are not I420 pass
 * unchanged.
 */
#include "ClockOverlay.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kMargin = 8;
constexpr std::uint8_t kInk = 235;  // video-range white
constexpr std::uint8_t kBox = 16;   // video-range black
constexpr int kScale = 3;

// Rows of each glyph, the top row first, the leftmost dot in bit 4.
const std::uint8_t* GlyphOf(char c) {
    static const std::uint8_t digits[10][kGlyphHeight] = {
        {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
        {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
        {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
        {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}};
    static const std::uint8_t colon[kGlyphHeight] = {0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00};
    static const std::uint8_t dot[kGlyphHeight] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c};
    static const std::uint8_t blank[kGlyphHeight] = {};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c == ':') return colon;
    if (c == '.') return dot;
    return blank;
}

// Clips the rectangle to the picture on all four sides, so text wider than the picture is cut at
// its edge.
void Fill(std::uint8_t* plane, int stride, int width, int height, int x, int y, int w, int h, std::uint8_t value) {
    const int right = std::min(x + w, width), bottom = std::min(y + h, height);
    for (int row = std::max(y, 0); row < bottom; ++row)
        for (int column = std::max(x, 0); column < right; ++column) plane[row * stride + column] = value;
}

GstPadProbeReturn DrawTime(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) return GST_PAD_PROBE_OK;
    int width = 0, height = 0;
    const GstStructure* format = gst_caps_get_structure(caps, 0);
    const bool i420 = g_strcmp0(gst_structure_get_string(format, "format"), "I420") == 0 &&
                      gst_structure_get_int(format, "width", &width) && gst_structure_get_int(format, "height", &height);
    // The structure in format belongs to caps, so it is read before this unref.
    gst_caps_unref(caps);
    if (!i420) return GST_PAD_PROBE_OK;
    // Takes over the probe's reference and may return a copy, so the result is stored back for the
    // pad to pass on.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_PAD_PROBE_OK;
    // Rows are padded to a multiple of 4 bytes: a width of 638 gives a stride of 640.
    const int stride = GST_ROUND_UP_4(width);  // the brightness plane of a packed I420 picture
    if (map.size >= gsize(stride) * gsize(height)) {
        const GstClockTime time = GST_BUFFER_PTS(buffer);
        // A buffer without a timestamp shows 0:00:00.000.
        DrawClockText(map.data, stride, width, height, ClockText(GST_CLOCK_TIME_IS_VALID(time) ? time : 0), kScale);
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

}  // namespace

// 3723004000000 ns is 3723004 ms, which gives 1 hour, 62 % 60 = 2 minutes, 3 seconds and 4 ms:
// "1:02:03.004". Hours do not wrap and may take more digits.
std::string ClockText(std::uint64_t nanoseconds) {
    const std::uint64_t ms = nanoseconds / 1000000u;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu", static_cast<unsigned long long>(ms / 3600000u),
                  static_cast<unsigned long long>(ms / 60000u % 60u), static_cast<unsigned long long>(ms / 1000u % 60u),
                  static_cast<unsigned long long>(ms % 1000u));
    return text;
}

void DrawClockText(std::uint8_t* plane, int stride, int width, int height, const std::string& text, int scale) {
    if (!plane || scale <= 0 || text.empty()) return;
    const int advance = (kGlyphWidth + 1) * scale;
    // At scale 3 the box starts at 5 and, for 11 characters, is 11 * 18 + 3 = 201 wide and 27
    // high, which leaves a border one scaled dot wide around the text.
    Fill(plane, stride, width, height, kMargin - scale, kMargin - scale, int(text.size()) * advance + scale,
         (kGlyphHeight + 2) * scale, kBox);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t* glyph = GlyphOf(text[i]);
        const int left = kMargin + int(i) * advance;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column)
                if (glyph[row] & (0x10 >> column))
                    Fill(plane, stride, width, height, left + column * scale, kMargin + row * scale, scale, scale, kInk);
    }
}

bool AddClockOverlay(GstElement* element) {
    GstPad* pad = element ? gst_element_get_static_pad(element, "src") : nullptr;
    if (!pad) return false;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, DrawTime, nullptr, nullptr);
    // Drops only the reference that gst_element_get_static_pad gave; the element keeps the pad,
    // and the probe stays on it.
    gst_object_unref(pad);
    return true;
}
