/*
 * Holds the tool bar's decisions as pure functions and fixed tables. A slider position is snapped,
 * turned into a speed code and then into a player speed, and PositionOfSpeed leads back from the
 * speed to the slider.
 */
#include "LocalPlayToolTable.h"

namespace localplay {

int SnapSpeedPosition(int position) {
    // 34 has a rest of 4 and goes to 30; 37 has a rest of 7 and goes to 40.
    const int rest = position - 10 * (position / 10);
    return rest < 5 ? position - rest : position + 10 - rest;
}

int SpeedCodeOfPosition(int snapped) {
    static constexpr int kCodes[] = {6, 5, 4, 1, 16, 17, 18};
    const int step = snapped / 10;
    // Positions outside the table play at normal speed, code 1.
    if (step < 0 || step > 6) return 1;
    return kCodes[step];
}

std::optional<int> SpeedOfCode(int code) {
    switch (code) {
    case 1: return 0;
    case 4: return -1;
    case 5: return -2;
    case 6: return -3;
    case 7: return -4;
    case 16: return 1;
    case 17: return 2;
    case 18: return 3;
    case 19: return 4;
    default: return std::nullopt;
    }
}

// Speeds -4 and 4 give -10 and 70, beyond the 0 to 60 that SpeedCodeOfPosition maps, so codes 7
// and 19 come from no slider position.
int PositionOfSpeed(int speed) { return 30 + 10 * speed; }

std::optional<ToolState> ToolStateRow(int state) {
    //                                play pause stop single capture down clip sound speed soundS speedPos soundPos
    static constexpr ToolState kRows[] = {
        /* 0 no files     */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 127},
        /* 1 files, idle  */ {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1},
        /* 2 playing      */ {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1},
        /* 3 single frame */ {1, 0, 1, 1, 1, 1, 1, 1, 0, -1, 30, -1},
        /* 4 paused       */ {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1},
    };
    if (state < 0 || state > 4) return std::nullopt;
    return kRows[state];
}

}  // namespace localplay
