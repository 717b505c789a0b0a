// Reading the pin icon set: what a good file gives, and what broken files leave behind.
#include "EmapTestSupport.h"

#include "common/TempDir.h"
#include "emap/MapPinIconSet.h"

#include <gtest/gtest.h>

TEST(MapPinIconSet, ReadsCountDefaultsAndFiles) {
    TempProgramDir dir;
    WriteIconSet();
    const MapPinIconSet set = LoadMapPinIconSet(MapPinDir() + QStringLiteral("MapPinCfg.xml"));
    EXPECT_EQ(set.count, 3);
    EXPECT_EQ(set.defaultIndex, 1);
    EXPECT_EQ(set.defaultColor, QStringLiteral("#00ff00"));
    EXPECT_EQ(set.files, QStringList({"a.png", "b.png", "c.png"}));
    EXPECT_EQ(set.IconPath(2), MapPinDir() + QStringLiteral("c.png"));
    EXPECT_EQ(set.IconPath(3), QString());
    EXPECT_EQ(set.IconPath(-1), QString());
}

TEST(MapPinIconSet, BrokenFilesKeepWhatWasReadAndNeverLeaveTheFolder) {
    struct Case {
        const char* name;
        const char* xml;  // null: no file
        int count, defaultIndex;
        QStringList files;
    } cases[] = {
        {"missing", nullptr, 0, 0, {}},
        {"malformed", "<MapPin count=\"2\"><Pin name=\"a.png\">", 0, 0, {}},
        {"count above the pins", "<MapPin count=\"9\" defaultSel=\"1\" defaultColor=\"#ff0000\"><Pin name=\"a.png\"/></MapPin>",
         9, 0, {"a.png"}},
        {"count below the pins", "<MapPin count=\"1\" defaultSel=\"1\" defaultColor=\"x\"><Pin name=\"a.png\"/><Pin name=\"b.png\"/></MapPin>",
         1, 0, {"a.png"}},
        {"no defaultSel", "<MapPin count=\"1\"><Pin name=\"a.png\"/></MapPin>", 1, 0, {}},
        {"numbers from leading digits", "<MapPin count=\"2x\" defaultSel=\"junk\" defaultColor=\"\"><Pin name=\"a.png\"/><Pin/></MapPin>",
         2, -1, {"a.png"}},
    };
    for (const Case& c : cases) {
        TempProgramDir dir;
        const QString path = MapPinDir() + QStringLiteral("MapPinCfg.xml");
        if (c.xml) WriteText(path, c.xml);
        const MapPinIconSet set = LoadMapPinIconSet(path);
        EXPECT_EQ(set.count, c.count) << c.name;
        EXPECT_EQ(set.defaultIndex, c.defaultIndex) << c.name;
        EXPECT_EQ(set.files, c.files) << c.name;
        EXPECT_EQ(set.IconPath(set.defaultIndex).isEmpty(), set.defaultIndex < 0 || set.defaultIndex >= set.files.size())
            << c.name;
    }
    MapPinIconSet escaping;
    escaping.files << QStringLiteral("../../../etc/passwd");
    EXPECT_EQ(escaping.IconPath(0), MapPinFolder() + QStringLiteral("passwd"));
}
