#pragma once
// What the local playback tool bar decides without drawing anything: where the speed slider
// snaps, which speed code a position and the player windows use, and which controls each of its
// five states enables.
#include <optional>

namespace localplay {

// The slider stops on multiples of ten: below 5 rounds down, 5 and up rounds up.
int SnapSpeedPosition(int position);
// Speed code of a snapped position (0 -> 6 ... 30 -> 1 ... 60 -> 18).
int SpeedCodeOfPosition(int snapped);
// Player speed of a code (1 normal, 4..7 slower, 16..19 faster); none for any other code.
std::optional<int> SpeedOfCode(int code);
// Slider position of a player speed: 30 normal, 10 per step.
int PositionOfSpeed(int speed);

// -1 leaves a control as it is.
struct ToolState {
    int play, pause, stop, single, capture, download, clip, sound;
    int speedSlider, soundSlider;
    int speedPosition;  // -1 keeps the position
    int soundPosition;
};
// The row of states 0..4; none for any other state.
std::optional<ToolState> ToolStateRow(int state);

}  // namespace localplay
