// Reading the pin icon set: what a good file gives, and what broken files leave behind.
#include "EmapTestSupport.h"

#include "common/TempDir.h"
#include "emap/CMapIcoSelDlg.h"
#include "emap/CMapPinCfg.h"
#include "emap/MapPinIconSet.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

// The set from WriteIconSet has three pins. IconPath joins the pin folder with the listed name and
// gives an empty string outside 0 to 2, so asking for index 3 or -1 is allowed and yields no path.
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

// Each row pairs a file with what must be left after reading it. defaultSel counts from 1 and
// defaultIndex from 0, so "1" gives 0, while "junk" reads as 0 and gives -1. The count is kept as
// the file states it, even 9 with a single pin, but no more names are taken than it allows.
// Without defaultSel the count stays and the names are not read; XML that breaks off leaves count
// and index at 0.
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
        // The path is empty exactly when the default index lies outside files. The count cannot
        // serve as the bound, because it may be larger than the list.
        EXPECT_EQ(set.IconPath(set.defaultIndex).isEmpty(), set.defaultIndex < 0 || set.defaultIndex >= set.files.size())
            << c.name;
    }
    // Only the last part of a listed name is used, so the leading folder steps drop out and the
    // path stays in the pin folder.
    MapPinIconSet escaping;
    escaping.files << QStringLiteral("../../../etc/passwd");
    EXPECT_EQ(escaping.IconPath(0), MapPinFolder() + QStringLiteral("passwd"));
}

// The pin dialog's picker holds a cell per icon of the set, and a cell index the picker could not
// have sent changes nothing.
TEST(MapPinIconSet, ThePinDialogsPickerHoldsTheSetsIconsOnly) {
    TempProgramDir dir;
    WriteIconSet();
    const MapPinIconSet three = LoadMapPinIconSet(MapPinDir() + QStringLiteral("MapPinCfg.xml"));
    CMapPinCfg dialog(three);
    dialog.m_strIconPath = three.IconPath(0);
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.Picker());
    EXPECT_EQ(dialog.Picker()->Cells().size(), 3u);
    // The cells run from 0 to 2: 3 is the first index past them, 7 lies further out, and -1 has to
    // survive the cast to WPARAM without selecting anything.
    for (int outside : {3, 7, -1}) {
        SendMsg(&dialog, WM_ICONCELL_CLICKED, WPARAM(outside), 0);
        EXPECT_EQ(dialog.m_strIconPath, three.IconPath(0)) << outside;
    }

    const MapPinIconSet none;
    CMapPinCfg bare(none);
    bare.OnInitDialog();
    ASSERT_TRUE(bare.Picker());
    EXPECT_TRUE(bare.Picker()->Cells().empty());
    // Index 0 would be valid for a set with icons, but here there is no cell behind it, so the
    // path must stay empty.
    SendMsg(&bare, WM_ICONCELL_CLICKED, 0, 0);
    EXPECT_TRUE(bare.m_strIconPath.isEmpty());
}
