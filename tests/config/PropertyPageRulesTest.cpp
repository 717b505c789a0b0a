// The pages' pure rules as tables.
#include "config/PropertyPageRules.h"

#include <gtest/gtest.h>

TEST(PropertyPageRules, PortTextRange) {
    struct Case {
        const char* text;
        bool inRange;
    };
    const Case cases[] = {
        {"0", true},       {"554", true},       {"0554", true}, {"65535", true},   {" 80", true},
        {"80abc", true},   {"abc", true},       {"", true},     {"-0", true},      {"65536", false},
        {"-1", false},     {"99999999999", false}, {"4294967297", false}, {"000000000000080", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPortTextInRange(QString::fromLatin1(c.text)), c.inRange) << c.text;
}

// The device page and the add dialog take a device port by this one rule: an empty port would be
// stored as '' and the device could no longer connect.
TEST(PropertyPageRules, DevicePortText) {
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {{"", false},     {"  ", false},    {"554", true},   {" 80 ", true}, {"0", true},
                          {"65535", true}, {"65536", false}, {"-1", false},   {"80abc", false}};
    for (const Case& c : cases) EXPECT_EQ(IsDevicePortText(QString::fromLatin1(c.text)), c.taken) << '"' << c.text << '"';
}

TEST(PropertyPageRules, RingTimesAndDeviceTypes) {
    EXPECT_EQ(RingTimeItem(5), 0);
    EXPECT_EQ(RingTimeItem(30), 2);
    EXPECT_EQ(RingTimeItem(3600), 10);
    EXPECT_EQ(RingTimeItem(45), -1);
    EXPECT_EQ(RingTimeItem(0), -1);

    struct Case {
        int nType, devModel, item;
    };
    const Case cases[] = {{1, 0, 0}, {4, 0, 1}, {4, 1, 3}, {4, 3, 1}, {16, 2, 2}, {8, 0, -1}, {2, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(DeviceTypeItem(c.nType, c.devModel), c.item) << c.nType << "/" << c.devModel;
}
