#include "common/DrawnClock.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kDot = 3;
constexpr int kMargin = 8;
constexpr int kAdvance = (kGlyphWidth + 1) * kDot;
// Below this between the box and the brightest dot, nothing is drawn there.
constexpr int kLeastContrast = 48;

// The device's digits, the top row first, the leftmost dot in bit 4.
constexpr std::uint8_t kDigits[10][kGlyphHeight] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}};

// The grey level between the clock's dots and its box, as the window shows them: a window's
// colour settings and a picture shrunk into a small window both pull the dots' level down, so a
// fixed level would lose dots there.
int DotLevel(const QImage& shown, QSize source) {
    const double sx = double(shown.width()) / source.width(), sy = double(shown.height()) / source.height();
    const int right = std::min(shown.width(), int((kMargin + 7 * kAdvance) * sx));
    const int bottom = std::min(shown.height(), int((kMargin + kGlyphHeight * kDot) * sy));
    int darkest = 255, brightest = 0;
    for (int y = int(kMargin * sy); y < bottom; ++y)
        for (int x = int(kMargin * sx); x < right; ++x) {
            const int grey = qGray(shown.pixel(x, y));
            darkest = std::min(darkest, grey);
            brightest = std::max(brightest, grey);
        }
    return brightest - darkest < kLeastContrast ? -1 : (darkest + brightest) / 2;
}

// The dots of the character at position i, sampled in the middle of each dot.
std::array<std::uint8_t, kGlyphHeight> DotsAt(const QImage& shown, QSize source, int level, int i) {
    std::array<std::uint8_t, kGlyphHeight> rows{};
    const double sx = double(shown.width()) / source.width(), sy = double(shown.height()) / source.height();
    for (int row = 0; row < kGlyphHeight; ++row)
        for (int column = 0; column < kGlyphWidth; ++column) {
            const int x = int((kMargin + i * kAdvance + column * kDot + kDot / 2.0) * sx);
            const int y = int((kMargin + row * kDot + kDot / 2.0) * sy);
            if (x < shown.width() && y < shown.height() && qGray(shown.pixel(x, y)) > level)
                rows[size_t(row)] |= std::uint8_t(0x10 >> column);
        }
    return rows;
}

// The digit the dots show, allowing a dot or two blurred by the compression; -1 for none.
int DigitOf(const std::array<std::uint8_t, kGlyphHeight>& dots) {
    int best = -1, bestMisses = 3, runnerUp = 99;
    for (int digit = 0; digit < 10; ++digit) {
        int misses = 0;
        for (int row = 0; row < kGlyphHeight; ++row) misses += __builtin_popcount(dots[size_t(row)] ^ kDigits[digit][row]);
        if (misses < bestMisses) {
            runnerUp = bestMisses;
            bestMisses = misses;
            best = digit;
        } else if (misses < runnerUp) {
            runnerUp = misses;
        }
    }
    return best >= 0 && runnerUp > bestMisses ? best : -1;
}

}  // namespace

int DrawnClockSeconds(const QImage& shown, QSize source) {
    if (shown.isNull() || source.isEmpty()) return -1;
    const int level = DotLevel(shown, source);
    if (level < 0) return -1;
    // "H:MM:SS": the digits at positions 0, 2, 3, 5 and 6.
    int digits[7] = {};
    for (int i : {0, 2, 3, 5, 6})
        if ((digits[i] = DigitOf(DotsAt(shown, source, level, i))) < 0) return -1;
    return digits[0] * 3600 + (digits[2] * 10 + digits[3]) * 60 + digits[5] * 10 + digits[6];
}
