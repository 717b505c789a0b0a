#include "devices/PtzCodes.h"

namespace {

struct PtzCodePair {
    int command;
    int libraryStart;
    int cgiStart;
};

// Not in command order everywhere: the device's codes for 6/7 and 11/12 are swapped.
constexpr PtzCodePair kCodes[] = {
    {1, 1, 1},   {2, 3, 3},   {3, 5, 5},   {4, 7, 7},   {5, 9, 9},     {6, 13, 13},   {7, 11, 11},  {8, 15, 15},
    {9, 20, 20}, {10, 22, 22}, {11, 26, 26}, {12, 24, 24}, {13, 28, 28}, {14, 30, 30}, {25, 41, 39},
};

const PtzCodePair* Find(int command) {
    for (const PtzCodePair& pair : kCodes)
        if (pair.command == command) return &pair;
    return nullptr;
}

}  // namespace

int PtzLibraryCode(int command, bool start) {
    const PtzCodePair* pair = Find(command);
    if (!pair) return 0;
    return start ? pair->libraryStart : pair->libraryStart + 1;
}

int PtzCgiCode(int command, bool start) {
    const PtzCodePair* pair = Find(command);
    return start && pair ? pair->cgiStart : kPtzCgiStop;
}

std::string PtzCgiQuery(int channelIndex, int speed, int code) {
    return "/vb.htm?setptzchannel=" + std::to_string(channelIndex) + "&setptzspeed=" + std::to_string(speed / 10) +
           "&setptzpreset=1&setptzopera=" + std::to_string(code);
}
