/*
 * Maps the 0..255 picture settings to the numbers that colour scaling needs and rotates the
 * colours of a finished picture. Values outside the range are clamped before use, so no caller has
 * to check them. Brightness, contrast and saturation become fixed-point numbers by way of a
 * percent scale, while hue becomes an angle for the per-pixel turn.
 */
#include "PictureAdjust.h"

#include "MediaTypes.h"

#include <QtGui/QImage>
#include <algorithm>
#include <cmath>

namespace media {

// 0..255 onto -100..100, the percent scale of the equaliser.
static int Percent(int value) { return (std::clamp(value, 0, 255) - 128) * 100 / 128; }

int ScalerBrightness(int value) { return (Percent(value) * (1 << 16) + 50) / 100; }
// A gain, so neutral is 1.0: 128 gives 65536, 0 gives 0 and 255 gives 130417, just under 2.0.
int ScalerContrast(int value) { return ((Percent(value) + 100) * (1 << 16) + 50) / 100; }
int ScalerSaturation(int value) { return ((Percent(value) + 100) * (1 << 16) + 50) / 100; }

ShowParams ShowParamsFrom(int brightness, int contrast, int saturation, int hue) {
    auto clamp = [](int value) { return std::clamp(value, 0, 255); };
    return {clamp(brightness), clamp(contrast), clamp(saturation), clamp(hue)};
}

double HueDegrees(int value) { return (std::clamp(value, 0, 255) - 128) * 180.0 / 128.0; }

void TurnHue(QImage& image, double degrees) {
    // One hue step is about 1.4 degrees, so this skips only the neutral setting.
    if (std::abs(degrees) < 0.5 || image.isNull()) return;
    // Rotation about the grey axis of RGB space: grey stays grey, colours turn.
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double k = (1.0 - c) / 3.0, r = std::sqrt(1.0 / 3.0) * s;
    // Each row sums to 1, which keeps grey unchanged; at 120 degrees red becomes green.
    const double m[3][3] = {{c + k, k - r, k + r}, {k + r, c + k, k - r}, {k - r, k + r, c + k}};
    int fixed[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) fixed[i][j] = int(std::lround(m[i][j] * 1024));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int in[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            int out[3];
            for (int i = 0; i < 3; ++i)
                out[i] = std::clamp((fixed[i][0] * in[0] + fixed[i][1] * in[1] + fixed[i][2] * in[2]) >> 10, 0, 255);
            line[x] = qRgb(out[0], out[1], out[2]);
        }
    }
}

}  // namespace media
