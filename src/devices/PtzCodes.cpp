/*
 * Looks up movement commands in one table and builds the CGI query or the 12-byte record that goes
 * to the device. Commands accepted by IsPtzExtendedCommand do not need the table, as their codes
 * are computed from the command number.
 */
#include "devices/PtzCodes.h"

namespace {

struct PtzCodePair {
    int command;
    int libraryStart;
    // Kept apart from libraryStart because command 25 differs: 41 for the library, 39 over CGI.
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
    // Command 4 gives 7 to start and 8 to stop.
    return start ? pair->libraryStart : pair->libraryStart + 1;
}

int PtzCgiCode(int command, bool start) {
    const PtzCodePair* pair = Find(command);
    return start && pair ? pair->cgiStart : kPtzCgiStop;
}

std::string PtzCgiQuery(int channelIndex, int speed, int code) {
    // Integer division drops the remainder: speed 45 is sent as 4, and a speed below 10 as 0.
    return "/vb.htm?setptzchannel=" + std::to_string(channelIndex) + "&setptzspeed=" + std::to_string(speed / 10) +
           "&setptzpreset=1&setptzopera=" + std::to_string(code);
}

bool IsPtzExtendedCommand(int command, int action) {
    // Tested before the ranges, since 20..26 would take in 25 whatever its action.
    if (command == 25) return action != kPtzStartAction;  // the toggle's start keeps its own codes
    return (command >= 15 && command <= 17) || (command >= 20 && command <= 26);
}

int PtzExtendedCgiCode(int command) {
    // Distinct from the movement codes (20..30), which a device could not tell apart otherwise.
    return command == 15 ? kPtzCgiGotoPreset : kPtzCgiExtendedBase + command;
}

std::string PtzExtendedCgiQuery(int channelIndex, int speed, int parameter, int command) {
    return "/vb.htm?setptzchannel=" + std::to_string(channelIndex) + "&setptzspeed=" + std::to_string(speed) +
           "&setptzpreset=" + std::to_string(parameter) + "&setptzopera=" + std::to_string(PtzExtendedCgiCode(command));
}

void PtzExtendedRecord(int channelIndex, int command, int speed, int parameter, unsigned char out[12]) {
    const auto put32 = [out](int at, int value) {
        // Unsigned, so the shifts are well defined for negative values too; 300 is written as the
        // bytes 44, 1, 0, 0.
        const auto word = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(word >> (8 * i));
    };
    // Channel index and command get one byte each, so both have to lie within 0..255.
    out[0] = static_cast<unsigned char>(channelIndex);
    out[1] = static_cast<unsigned char>(command);
    out[2] = out[3] = 0;
    put32(4, speed);
    put32(8, parameter);
}
