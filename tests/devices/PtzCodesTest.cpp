/*
 * Checks the translation of a PTZ command into what a device receives: a start or stop code for
 * the login library, a code and query string for CGI, or a 12-byte record. Commands that carry a
 * number of their own, such as a preset, go through the extended functions, which pass that number
 * on.
 */
#include "devices/PtzCodes.h"

#include <gtest/gtest.h>

TEST(PtzCodes, CommandsMapToTheDevicesOperationCodes) {
    // Commands outside the table give 0 for the library but the stop code 2 for CGI. Among the
    // mapped ones only 25 has different start codes, 41 and 39.
    struct {
        int command;
        int libraryStart, libraryStop, cgiStart;
    } cases[] = {
        {1, 1, 2, 1},     {2, 3, 4, 3},     {4, 7, 8, 7},     {6, 13, 14, 13},  {7, 11, 12, 11}, {8, 15, 16, 15},
        {9, 20, 21, 20},  {11, 26, 27, 26}, {12, 24, 25, 24}, {14, 30, 31, 30}, {25, 41, 42, 39},
        {0, 0, 0, 2},     {15, 0, 0, 2},    {24, 0, 0, 2},    {26, 0, 0, 2},    {-3, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(PtzLibraryCode(c.command, true), c.libraryStart);
        EXPECT_EQ(PtzLibraryCode(c.command, false), c.libraryStop);
        EXPECT_EQ(PtzCgiCode(c.command, true), c.cgiStart);
        EXPECT_EQ(PtzCgiCode(c.command, false), kPtzCgiStop);
    }
}

TEST(PtzCodes, CgiQuerySendsTheSpeedInTens) {
    EXPECT_EQ(PtzCgiQuery(2, 50, 7), "/vb.htm?setptzchannel=2&setptzspeed=5&setptzpreset=1&setptzopera=7");
    EXPECT_EQ(PtzCgiQuery(15, 32, 2), "/vb.htm?setptzchannel=15&setptzspeed=3&setptzpreset=1&setptzopera=2");
    // 9 / 10 gives 0: the remainder is dropped, not rounded, just as 32 gives 3.
    EXPECT_EQ(PtzCgiQuery(0, 9, 1), "/vb.htm?setptzchannel=0&setptzspeed=0&setptzpreset=1&setptzopera=1");
}

TEST(PtzCodes, PresetPatternAreaAndCruiseCommandsTravelWhole) {
    // Command 25 is extended with action 0 but not with 1000, so the action decides as well as the
    // command.
    struct {
        int command, action;
        bool extended;
    } kinds[] = {{15, 1000, true}, {16, 3, true},    {17, 255, true}, {20, 0, true},  {24, 1, true},
                 {25, 0, true},    {25, 1000, false}, {26, 3, true},  {18, 1000, false}, {19, 0, false},
                 {14, 1000, false}, {27, 1, false},   {0, 0, false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.command);
        EXPECT_EQ(IsPtzExtendedCommand(k.command, k.action), k.extended);
    }
    // Go to preset keeps the alarm linkage's operation; the others stay clear of the movement codes.
    EXPECT_EQ(PtzExtendedCgiQuery(2, 85, 3, 25), "/vb.htm?setptzchannel=2&setptzspeed=85&setptzpreset=3&setptzopera=125");
    EXPECT_EQ(PtzExtendedCgiQuery(0, 0, 255, 15), "/vb.htm?setptzchannel=0&setptzspeed=0&setptzpreset=255&setptzopera=33");

    unsigned char record[12];
    // The array starts uninitialised, so the zeros in bytes 2 and 3 must be written too;
    // 0x01020304 is laid down lowest byte first.
    PtzExtendedRecord(2, 26, 60, 0x01020304, record);
    const unsigned char expected[12] = {2, 26, 0, 0, 60, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::vector<unsigned char>(record, record + 12), std::vector<unsigned char>(expected, expected + 12));
}
