#include "foundation/TGlobal.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Stand-ins for the record and the list, which live in the layers above.
struct _tagALARM_UINT {
    int type = 0;
};
class TAlarmRecordDlg {
public:
    std::vector<int> rows;
};

TEST(TGlobal, FirstSequenceIdsOfAFreshProcessAreTwoAndThree) {
    // A fresh process: the death-test child re-runs only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int first = NextSequenceId();
            const int second = NextSequenceId();
            std::exit(first == 2 && second == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    const int a = NextSequenceId();
    EXPECT_EQ(NextSequenceId(), a + 1);
}

TEST(TGlobal, AlarmReachesTheListOnlyOnceItExists) {
    _tagALARM_UINT alarm{40001};
    AddAlarmToList(alarm);  // no list, no adder: nothing happens
    TAlarmRecordDlg list;
    SetGlobalAlarmList(&list);
    AddAlarmToList(alarm);  // a list but no add operation yet: still nothing
    SetAlarmListAdder([](TAlarmRecordDlg* l, const _tagALARM_UINT& a) { l->rows.push_back(a.type); });
    alarm.type = 40003;
    AddAlarmToList(alarm);
    EXPECT_EQ(list.rows, std::vector<int>{40003});
    EXPECT_EQ(g_pAlarmRecordDlg, &list);
    SetGlobalAlarmList(nullptr);
    SetAlarmListAdder(nullptr);
}
