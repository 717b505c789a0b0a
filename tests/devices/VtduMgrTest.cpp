// The transfer-server cache: copies in and out, ascending order, bounds.
#include "devices/VtduMgr.h"

#include <gtest/gtest.h>

namespace {
// Small server records go through VtduMgr, which takes them in and hands them out by copy and
// answers 0 for a hit and -1 for a miss. The port follows the identifier, 7000 + id, so the record
// found under 2 must show 7002.
VtduInfo Server(int id, const char* name) {
    VtduInfo info;
    info.SvrID = id;
    info.SvrName = name;
    info.SvrIP = "127.0.0.1";
    info.svrPort = 7000 + id;
    return info;
}
}  // namespace

TEST(VtduMgr, AddReplacesByIdentifierAndGetAtWalksInAscendingOrder) {
    VtduMgr mgr;
    mgr.Add(Server(9, "nine"));
    mgr.Add(Server(2, "two"));
    mgr.Add(Server(5, "five"));
    // Identifier 2 is already there, so four calls leave three entries.
    mgr.Add(Server(2, "two again"));
    ASSERT_EQ(mgr.GetCount(), 3);
    const int expected[] = {2, 5, 9};
    for (int i = 0; i < 3; ++i) {
        VtduInfo out;
        ASSERT_EQ(mgr.GetAt(i, &out), 0);
        EXPECT_EQ(out.SvrID, expected[i]);
    }
    VtduInfo found;
    ASSERT_EQ(mgr.Find(2, &found), 0);
    EXPECT_EQ(found.SvrName, "two again");
    EXPECT_EQ(found.svrPort, 7002);
}

TEST(VtduMgr, MissesLeaveTheOutRecordAlone) {
    VtduMgr mgr;
    mgr.Add(Server(4, "four"));
    VtduInfo out = Server(77, "untouched");
    // With one entry only index 0 is valid; 1 is the first past the end.
    for (int index : {-1, 1, 100}) EXPECT_EQ(mgr.GetAt(index, &out), -1);
    EXPECT_EQ(mgr.Find(0, &out), -1);  // devices that connect directly
    EXPECT_EQ(out.SvrName, "untouched");
    EXPECT_EQ(mgr.GetAt(0, nullptr), -1);
}

TEST(VtduMgr, CopiesAreIndependent) {
    VtduMgr mgr;
    VtduInfo info = Server(1, "one");
    mgr.Add(info);
    // This change comes after Add, and the next one is made to a record that Find filled in;
    // neither may reach the stored one.
    info.SvrName = "changed";
    VtduInfo out;
    mgr.Find(1, &out);
    out.SvrIP = "changed";
    VtduInfo again;
    mgr.Find(1, &again);
    EXPECT_EQ(again.SvrName, "one");
    EXPECT_EQ(again.SvrIP, "127.0.0.1");
}
