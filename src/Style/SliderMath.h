#pragma once
// Where a bitmap slider draws its thumb for a position, and which position a pixel stands for.
// The track runs from S + T/2 to L - E - T/2 (length L, thumb T, start and end margins S and E).
// An empty range or a track without room answers the minimum and the track's start, so a
// misconfigured slider never divides by zero; the range is taken in 64 bits so that
// max - min cannot overflow.

struct SliderTrack {
    int length = 0;   // L: width of a horizontal slider, height of a vertical one
    int thumb = 0;    // T: thumb width (horizontal) or height (vertical)
    int start = 0;    // S: left or top margin
    int end = 0;      // E: right or bottom margin
    int minimum = 0;
    int maximum = 100;
};

int SliderPixelOfPos(const SliderTrack& track, int pos);
int SliderPosOfPixel(const SliderTrack& track, int pixel);
// The pixel a drag may put the thumb's centre on: clamped to [S + T/2, L - E - T/2].
int SliderClampPixel(const SliderTrack& track, int pixel);
