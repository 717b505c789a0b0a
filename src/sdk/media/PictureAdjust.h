#pragma once
// Brightness, contrast, saturation and hue, each 0..255 with 128 neutral, turned
// into what the scaler and the hue turn take.
class QImage;

namespace media {

struct ShowParams;

// The four values as given, each held to 0..255.
ShowParams ShowParamsFrom(int brightness, int contrast, int saturation, int hue);

// Fixed-point 16.16 values of the scaler's colour equaliser.
int ScalerBrightness(int value);
int ScalerContrast(int value);
int ScalerSaturation(int value);
// Hue turn in degrees: 0 at 128, -180..+178.6 over 0..255.
double HueDegrees(int value);
// Turns the hue of an RGB32 picture in place; nothing happens at 0 degrees.
void TurnHue(QImage& image, double degrees);

}  // namespace media
