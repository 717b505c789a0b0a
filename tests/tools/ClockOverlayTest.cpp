// The simulated device's clock, drawn with its own small font (no shared font renderer): the
// text of a time, and the drawing kept inside the picture whatever its size.
#include "ClockOverlay.h"
#include "common/DrawnClock.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ClockOverlay, TextOfATime) {
    const struct {
        std::uint64_t nanoseconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00.000"},
        {999999, "0:00:00.000"},
        {1000000, "0:00:00.001"},
        {61234000000ull, "0:01:01.234"},
        {36000000000000ull, "10:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClockText(c.nanoseconds), c.text) << c.nanoseconds;
}

namespace {
// A plane with a guard band after each row and below the picture, to catch drawing outside it.
struct Plane {
    Plane(int width, int height) : width(width), height(height), stride(width + 8), bytes(std::size_t(stride) * (height + 4), 128) {}
    bool GuardsUntouched() const {
        for (int row = 0; row < height + 4; ++row)
            for (int column = 0; column < stride; ++column)
                if ((row >= height || column >= width) && bytes[std::size_t(row * stride + column)] != 128) return false;
        return true;
    }
    std::vector<std::uint8_t> Region(int x, int y, int w, int h) const {
        std::vector<std::uint8_t> out;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) out.push_back(bytes[std::size_t(row * stride + column)]);
        return out;
    }
    int width, height, stride;
    std::vector<std::uint8_t> bytes;
};
}  // namespace

TEST(ClockOverlay, EachCharacterDrawsItsOwnShapeAndNothingLandsOutsideThePicture) {
    Plane plane(320, 60);
    DrawClockText(plane.bytes.data(), plane.stride, plane.width, plane.height, "0123456789:.", 3);
    EXPECT_TRUE(plane.GuardsUntouched());
    // Character i stands at x = 8 + i * 18 and is 15 x 21 pixels.
    std::vector<std::vector<std::uint8_t>> shapes;
    for (int i = 0; i < 12; ++i) shapes.push_back(plane.Region(8 + i * 18, 8, 15, 21));
    for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = a + 1; b < shapes.size(); ++b) EXPECT_NE(shapes[a], shapes[b]) << a << " and " << b;

    for (const auto& [width, height] : {std::pair{40, 12}, {7, 7}, {1, 1}}) {
        Plane small(width, height);
        DrawClockText(small.bytes.data(), small.stride, small.width, small.height, "12:34:56.789", 3);
        EXPECT_TRUE(small.GuardsUntouched()) << width << "x" << height;
    }
}

namespace {

QImage SoftenedAndDarker(const QImage& picture, int brightest) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            int sum = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= grey.width() || sy >= grey.height()) continue;
                    sum += grey.constScanLine(sy)[sx];
                    ++count;
                }
            out.scanLine(y)[x] = uchar(sum / count * brightest / 255);
        }
    return out;
}

}  // namespace

// The reader the operator tests use on a shown picture reads back what the device drew, at the
// picture's own size and stretched to a window's.
TEST(ClockOverlay, TheDrawnTimeReadsBackFromAStretchedPicture) {
    const struct {
        std::uint64_t seconds;
        int expected;
    } cases[] = {{0, 0}, {7, 7}, {45, 45}, {59, 59}, {61, 61}, {3599, 3599}, {4 * 3600 + 23 * 60 + 18, 15798}};
    for (const auto& c : cases) {
        QImage picture(320, 240, QImage::Format_Grayscale8);
        picture.fill(90);
        DrawClockText(picture.bits(), int(picture.bytesPerLine()), 320, 240, ClockText(c.seconds * 1000000000ull + 250000000),
                      3);
        for (const QSize shown : {QSize(320, 240), QSize(640, 480), QSize(533, 311), QSize(1100, 700), QSize(306, 161)}) {
            const QImage stretched = picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_EQ(DrawnClockSeconds(stretched), c.expected) << c.seconds << " s at " << shown.width() << "x" << shown.height();
            // A window's colour dialog turned down (the digits at 145, as a window showed them at
            // brightness 80) and the picture softened as a decoder's scaler does.
            const QImage darker = SoftenedAndDarker(stretched, 145);
            EXPECT_EQ(DrawnClockSeconds(darker), c.expected) << c.seconds << " s, darker, at " << shown.width() << "x" << shown.height();
        }
    }
    EXPECT_EQ(DrawnClockSeconds(QImage()), -1);
    QImage blank(320, 240, QImage::Format_Grayscale8);
    blank.fill(16);
    EXPECT_EQ(DrawnClockSeconds(blank), -1) << "no digits drawn";
}
