#pragma once
// The arithmetic of the play bar and its time line, kept apart from the widgets so it can be
// checked case by case: time texts, the speed slider's steps, which controls a state enables,
// where the controls stand, and the time line's pixel and position arithmetic.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <optional>

namespace quaylet {

// "mm:ss/mm:ss" of a position and a total, in seconds.
QString PlayTimeText(int position, int total);
// "mm:ss" of a hovered position, clamped to 0..total.
QString HoverTimeText(int position, int total);

// The speed slider stops at multiples of ten from 0 to 60; a remainder of 5 or more goes up.
int SnapSpeedPosition(int position);
// The speed command code of a snapped position: 6, 5, 4, 1, 16, 17, 18 for 0 to 60.
int SpeedCodeOfPosition(int snappedPosition);
// The speed step (-3..4) a command code selects; 0 for an unknown code.
int SpeedStepOfCode(int code);
// The speed code the device-access library takes for a step: the step for 0..4, 10, 11, 12 for -1..-3.
int DeviceSpeedCodeOfStep(int step);
// Where the speed slider shows a window's speed step: 30 for normal, ten per step.
int SpeedPositionOfStep(int step);

// Play bar states set by the player view.
enum PlayBarState { kPlayBarIdle = 0, kPlayBarPlaying = 2, kPlayBarSingleFrame = 3, kPlayBarPaused = 4 };

struct PlayBarEnables {
    bool play = false, pause = false, stop = false, singleFrame = false, capture = false;
    bool download = false, clip = false, speed = false, sound = false;
    bool operator==(const PlayBarEnables&) const = default;
};
// What a state enables; none for a state value the bar does not know (it then changes nothing).
// The clip button stays off while device search results are marked.
std::optional<PlayBarEnables> PlayBarStateEnables(int state, bool deviceResultsMarked);

// Where the play bar's controls stand, from the bar's rectangle and the controls' own sizes.
struct PlayBarSizes {
    QSize button;        // every image button but the ones below
    QSize speedSlider;
    QSize soundSlider;
};
struct PlayBarLayout {
    QRect timeLine;
    // tool menu, stop all, one window, four windows, full screen, fold query panel
    QRect rightGroup[6];
    QRect foldList, sound, soundSlider;
    // play, pause, stop, clip, capture, download
    QRect playRow[6];
    QRect speedSlider;
    QRect timeText;
    QRect singleFrame;
    int height = 0;  // the bar's height this layout needs: one row of controls or two
};
// The bar's own look where the controls fit on one row; on a narrower bar the gaps shrink first,
// then the right-hand group moves to a second row (and, narrower still, the time text and single
// frame join it on the left). Controls never overlap while the bar is at least about 440 wide.
// Only the bar's top-left corner and width count: the layout says how high the bar must be.
PlayBarLayout LayOutPlayBar(QRect bar, const PlayBarSizes& sizes);

// The time line: a horizontal slider whose thumb centre runs from left margin + thumb / 2 to
// length - right margin - thumb / 2, both directions rounded to the nearest whole number.
struct MediaTrack {
    int length = 0;
    int thumb = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int minimum = 0;
    int maximum = 100;
};
int MediaPixelOfPos(const MediaTrack& track, int position);
int MediaPosOfPixel(const MediaTrack& track, int pixel);
int MediaClampPixel(const MediaTrack& track, int pixel);
// The grip kept when a press starts a drag: the distance to the thumb centre, or 0 when the
// press is more than half a thumb away (the thumb then jumps under the mouse).
int MediaGrabOffset(const MediaTrack& track, int position, int mouseX);
// The position a mouse x stands for when it puts the thumb on another pixel than the current
// position's; none when the thumb would stay where it is.
std::optional<int> MediaMoveTarget(const MediaTrack& track, int position, int mouseX, int grabOffset);

}  // namespace quaylet
