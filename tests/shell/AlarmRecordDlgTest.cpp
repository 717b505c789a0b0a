// The live alarm list: what it keeps, what it shows under each filter, how it pops up by
// itself, and how it is cleared and closed. The real UI-text table and skin are used.
#include "Style/CColorStatic.h"
#include "Style/CPngButton.h"
#include "common/TzScope.h"
#include "foundation/TGlobal.h"
#include "platform/Messages.h"
#include "shell/ShellDialogFixture.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/frame/TDlgBottomTool.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

namespace {

// Builds a record whose type text follows the type: motion takes text 10705, video loss 10707, and
// every other type 10706, so an unknown type such as 12345 still carries a readable text.
_tagALARM_UINT Alarm(int64_t time, int type, const QString& source = QStringLiteral("10.0.0.5_8000_ch01")) {
    _tagALARM_UINT a;
    a.time = time;
    a.AlarmType = type;
    a.UserName = QStringLiteral("admin");
    a.Source = source;
    a.AlarmTypeText = GetLangText(type == ALARM_MOTION ? 10705 : type == ALARM_VIDEO_LOST ? 10707 : 10706);
    return a;
}

// The main window the list belongs to: it counts the WM_STOP_ALARM it receives.
class MainWindow : public QWidget, public MessageTarget {
public:
    int stopAlarm = 0;
    LPARAM OnMessage(const MsgEvent& msg) override {
        if (msg.message() == WM_STOP_ALARM) ++stopAlarm;
        return 0;
    }
    // DispatchMsgEvent gets each event first and QWidget sees just those it did not take. Without
    // this override a WM_STOP_ALARM sent to the window would never reach OnMessage, and stopAlarm
    // would stay 0.
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
};

constexpr int64_t kT0 = 1700000000;  // 2023-11-14 22:13:20 UTC

// Gives each test a main window, a bar inside it for the list to belong to, and a popup setting
// the test can flip. The tests feed alarms through Add and read the result back from the list's
// rows with Column, or from its store when hidden or filtered-out records matter.
class AlarmRecordDlgTest : public ShellDialogTest {
protected:
    void TearDown() override {
        // The hook set by the top tool bar test captures this fixture, so it has to be dropped
        // before the fixture goes; a later bar would otherwise call into a destroyed object.
        ResetTopToolHooks();
        ShellDialogTest::TearDown();
    }
    std::unique_ptr<TAlarmRecordDlg> MakeList(size_t capacity = AlarmRecordStore::kDefaultCapacity) {
        // The setting is passed as a function reading popupSetting, so a change made after the
        // list exists still counts. The returned pointer dies at the end of the test body, before
        // the bar it was given.
        return std::make_unique<TAlarmRecordDlg>(&bar, [this] { return popupSetting; }, capacity);
    }
    // Reads one column from the top row down, which puts the newest alarm first in the expected
    // lists.
    static QStringList Column(const TAlarmRecordDlg& list, int column) {
        QStringList texts;
        for (int row = 0; row < list.Rows().RowCount(); ++row) texts << list.Rows().Text(row, column);
        return texts;
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void Add(TAlarmRecordDlg& list, const _tagALARM_UINT& alarm) { list.AddAlarmRecord(&alarm); }

    MainWindow mainWindow;
    // Must stay declared after mainWindow. Members are destroyed in reverse order, so the bar
    // leaves its parent first; the other way round, the parent would try to delete a child that
    // was never allocated with new.
    QWidget bar{&mainWindow};
    bool popupSetting = false;
};

}  // namespace

TEST(AlarmRecordStore, KeepsSameSecondAlarmsAndOnlyTheNewest) {
    AlarmRecordStore store(3);
    std::vector<AlarmKey> dropped;
    const AlarmKey a = store.Add(Alarm(kT0, ALARM_MOTION, "a"), &dropped);
    const AlarmKey b = store.Add(Alarm(kT0, ALARM_MOTION, "b"), &dropped);
    EXPECT_NE(a, b);
    ASSERT_TRUE(store.Find(a) && store.Find(b));
    EXPECT_EQ(store.Find(a)->Source, "a");
    EXPECT_EQ(store.Find(b)->Source, "b");
    store.Add(Alarm(kT0 + 1, ALARM_VIDEO_LOST, "c"), &dropped);
    // The fourth alarm in a store of three pushes out the oldest. Two alarms share the oldest
    // second, and the one added first, "a", is the one that goes; its key is reported in dropped
    // so that a list can remove the matching row.
    const AlarmKey d = store.Add(Alarm(kT0 + 2, ALARM_MOTION, "d"), &dropped);
    EXPECT_EQ(store.Size(), 3u);
    EXPECT_EQ(dropped, std::vector<AlarmKey>{a});
    EXPECT_EQ(store.Find(a), nullptr);
    // Keys come newest first: "d" at kT0 + 2, then "b" at kT0. "c" is a video loss and "a" has
    // been dropped.
    EXPECT_EQ(store.Newest(ALARM_MOTION, 10), (std::vector<AlarmKey>{d, b}));
    // Type 0 matches every type, so the limit of 2 is what cuts the three kept alarms down.
    EXPECT_EQ(store.Newest(0, 2).size(), 2u);
    EXPECT_TRUE(store.Newest(ALARM_INPUT, 10).empty());
}

TEST_F(AlarmRecordDlgTest, ShownListPutsEachAlarmOnTopInLocalTime) {
    struct Case {
        const char* zone;
        const char* time;
    } cases[] = {{"UTC0", "2023-11-14 22:13:20"}, {"Asia/Tokyo", "2023-11-15 07:13:20"}};
    for (const Case& c : cases) {
        // The same instant is shown in each zone: 22:13:20 UTC plus Tokyo's nine hours is 07:13:20
        // on the next day.
        TzScope zone(c.zone);
        auto list = MakeList();
        list->show();
        Add(*list, Alarm(kT0 - 60, ALARM_MOTION, "10.0.0.5_8000_ch01"));
        Add(*list, Alarm(kT0, ALARM_VIDEO_LOST, "10.0.0.5_8000_ch002"));
        // Numbers are padded to five characters and count up from the bottom row, so the newest
        // alarm carries the highest one.
        EXPECT_EQ(Column(*list, AlarmListModel::Number), (QStringList{"    2", "    1"}));
        EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Time), c.time) << c.zone;
        EXPECT_EQ(list->Rows().Text(0, AlarmListModel::User), "admin");
        EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Type), GetLangText(10707));
        EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source), "10.0.0.5_8000_ch002");
    }
}

TEST_F(AlarmRecordDlgTest, FiltersShowTheKeptAlarmsOfTheirType) {
    auto list = MakeList();
    list->show();
    Click(list->Button(AlarmList::kFilterMotion));
    EXPECT_EQ(list->FilterType(), ALARM_MOTION);
    Add(*list, Alarm(kT0, ALARM_MOTION, "m1"));
    Add(*list, Alarm(kT0 + 1, ALARM_VIDEO_LOST, "v1"));  // kept, not listed
    Add(*list, Alarm(kT0 + 2, 12345, "odd"));             // a type no filter names
    EXPECT_EQ(Column(*list, AlarmListModel::Source), QStringList{"m1"});
    EXPECT_EQ(list->Store().Size(), 3u);

    Click(list->Button(AlarmList::kFilterVideoLoss));
    EXPECT_EQ(Column(*list, AlarmListModel::Source), QStringList{"v1"});
    Click(list->Button(AlarmList::kFilterOther));
    // The alarm of type 12345 does not fall under this filter either; it turns up again only when
    // the filter is set to show everything.
    EXPECT_TRUE(Column(*list, AlarmListModel::Source).isEmpty());
    Click(list->Button(AlarmList::kFilterAll));
    EXPECT_EQ(Column(*list, AlarmListModel::Source), (QStringList{"odd", "v1", "m1"}));
    // Numbers belong to the rows shown, not to the records: "m1" was number 1 under the motion
    // filter, and the rebuilt list counts its three rows afresh.
    EXPECT_EQ(Column(*list, AlarmListModel::Number), (QStringList{"    3", "    2", "    1"}));
    EXPECT_EQ(list->Button(AlarmList::kFilterOther)->text(), GetLangText(10709));
}

TEST_F(AlarmRecordDlgTest, FullListDropsItsOldestRowAndKeepsNumbersAndRecords) {
    auto list = MakeList();
    list->show();
    // Fills the list exactly: with 129 rows the sources run from "0" to "128", and the next alarm
    // has to displace "0".
    for (int i = 0; i < AlarmList::kMaxRows; ++i) Add(*list, Alarm(kT0 + i, ALARM_MOTION, QString::number(i)));
    Add(*list, Alarm(kT0 + 500, ALARM_MOTION, "newest"));
    ASSERT_EQ(list->Rows().RowCount(), AlarmList::kMaxRows);
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source), "newest");
    EXPECT_EQ(list->Rows().Text(1, AlarmListModel::Source), "128");  // the previous newest stays
    EXPECT_EQ(list->Rows().Text(AlarmList::kMaxRows - 1, AlarmListModel::Source), "1");
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Number), "  129");
    EXPECT_EQ(list->Rows().Text(AlarmList::kMaxRows - 1, AlarmListModel::Number), "    1");
    // The row limit does not touch the store: the record of the dropped row "0" is still kept,
    // which makes 130 records for 129 rows.
    EXPECT_EQ(list->Store().Size(), size_t(AlarmList::kMaxRows + 1));

    // Under the motion filter a video loss neither takes a row away nor adds one.
    list->ApplyFilter(ALARM_MOTION);
    Add(*list, Alarm(kT0 + 501, ALARM_VIDEO_LOST, "lost"));
    EXPECT_EQ(list->Rows().RowCount(), AlarmList::kMaxRows);
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source), "newest");
    // The rows are rebuilt from 131 records, so the two oldest, "0" and "1", do not fit.
    list->ApplyFilter(0);
    EXPECT_EQ(list->Rows().RowCount(), AlarmList::kMaxRows);  // a filter change shows the newest 129 too
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source), "lost");
}

TEST_F(AlarmRecordDlgTest, SameSecondAlarmsKeepRowAndRecordEach) {
    auto list = MakeList();
    list->show();
    Add(*list, Alarm(kT0, ALARM_MOTION, "first"));
    Add(*list, Alarm(kT0, ALARM_MOTION, "second"));
    EXPECT_EQ(Column(*list, AlarmListModel::Source), (QStringList{"second", "first"}));
    // Removing a row also removes its record. Both alarms have the same time and type, so the
    // record must be found by its own key; a match on time would risk taking "first" instead.
    list->RemoveRow(0);
    EXPECT_EQ(Column(*list, AlarmListModel::Source), QStringList{"first"});
    EXPECT_EQ(Column(*list, AlarmListModel::Number), QStringList{"    1"});
    EXPECT_EQ(list->Store().Size(), 1u);
    list->RemoveRow(5);  // no such row
    // Rebuilds the rows from the store, which would bring "second" back if only its row had gone.
    list->ApplyFilter(0);
    EXPECT_EQ(Column(*list, AlarmListModel::Source), QStringList{"first"});
}

TEST_F(AlarmRecordDlgTest, HiddenListPopsUpOnItsTypeOnlyWhenTheSettingAsks) {
    {
        auto list = MakeList();
        Add(*list, Alarm(kT0, ALARM_VIDEO_LOST, "v1"));
        Add(*list, Alarm(kT0 + 1, ALARM_MOTION, "m1"));
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(list->Store().Size(), 2u);
    }
    popupSetting = true;
    auto list = MakeList();
    Add(*list, Alarm(kT0, ALARM_VIDEO_LOST, "v1"));
    list->hide();
    // Pops up under the motion filter, replacing the video loss rows. The next video loss
    // therefore has to switch the filter back and fetch "v1" from the store again.
    Add(*list, Alarm(kT0 + 1, ALARM_MOTION, "m1"));
    list->hide();
    Add(*list, Alarm(kT0 + 2, ALARM_VIDEO_LOST, "v2"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->FilterType(), ALARM_VIDEO_LOST);
    EXPECT_EQ(Column(*list, AlarmListModel::Source), (QStringList{"v2", "v1"}));
    // A type without a filter of its own shows the list under the filter it had.
    list->hide();
    Add(*list, Alarm(kT0 + 3, ALARM_DISK, "disk"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->FilterType(), ALARM_VIDEO_LOST);
}

TEST_F(AlarmRecordDlgTest, TopToolBarShowsTheListWithAllAlarms) {
    // The hook must be in place before the bar is initialised below, since the bar gets its list
    // through it. Registering the list is what lets AddAlarmToList find it.
    GetTopToolHooks().createAlarmList = [this](QWidget* owner) {
        auto* list = new TAlarmRecordDlg(owner, [this] { return popupSetting; });
        RegisterAlarmList(list);
        return list;
    };
    {
        TDlgBottomTool topBar(&mainWindow);
        topBar.OnInitDialog();
        auto* list = qobject_cast<TAlarmRecordDlg*>(topBar.AlarmList());
        ASSERT_TRUE(list);
        EXPECT_EQ(g_pAlarmRecordDlg, list);
        EXPECT_FALSE(list->isVisible());
        // Starts from a filter that matches neither alarm, so the check for filter 0 further down
        // proves that the command resets it.
        list->ApplyFilter(ALARM_INPUT);
        AddAlarmToList(Alarm(kT0, ALARM_MOTION, "m1"));
        AddAlarmToList(Alarm(kT0 + 1, ALARM_VIDEO_LOST, "v1"));
        EXPECT_TRUE(list->Rows().RowCount() == 0 && !list->isVisible());
        topBar.OnCommand(TopTool::kCmdShowAlarmList);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->FilterType(), 0);
        EXPECT_EQ(Column(*list, AlarmListModel::Source), (QStringList{"v1", "m1"}));
    }
    EXPECT_EQ(g_pAlarmRecordDlg, nullptr);  // the destroyed list is no longer reachable
    // With no list registered, the call just has to return.
    AddAlarmToList(Alarm(kT0, ALARM_MOTION));
}

TEST_F(AlarmRecordDlgTest, RowMenuClearsEverythingAndStopsTheSound) {
    auto list = MakeList();
    list->show();
    Add(*list, Alarm(kT0, ALARM_MOTION, "m1"));
    Add(*list, Alarm(kT0 + 1, ALARM_VIDEO_LOST, "v1"));
    list->ApplyFilter(ALARM_MOTION);

    // Below the last row: no menu.
    list->OpenRowMenu(QPoint(10, list->List()->viewport()->height() - 2));
    EXPECT_EQ(list->ClickedRow(), -1);
    EXPECT_EQ(list->Rows().RowCount(), 1);

    // Queued before the menu opens, because OpenRowMenu does not return until the menu is done;
    // the timer fires while it is open and picks its single entry.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 1);
        menu->setActiveAction(menu->actions()[0]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QRect firstRow = list->List()->visualRect(list->List()->model()->index(0, 0));
    list->OpenRowMenu(firstRow.center());
    EXPECT_EQ(list->Rows().RowCount(), 0);
    EXPECT_EQ(list->Store().Size(), 0u);  // the kept video loss as well
    EXPECT_EQ(list->ClickedRow(), -1);
    // Lets a posted WM_STOP_ALARM arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow.stopAlarm, 1);
    list->ApplyFilter(0);
    EXPECT_EQ(list->Rows().RowCount(), 0);
}

TEST_F(AlarmRecordDlgTest, CloseOnlyHidesAndKeepsTheAlarms) {
    auto list = MakeList();
    EXPECT_EQ(list->Title()->text(), GetLangText(10915));
    // The first round uses the close button, the second close(); the row count of i + 1 shows that
    // the earlier alarm survived being hidden.
    for (int i = 0; i < 2; ++i) {
        list->show();
        Add(*list, Alarm(kT0 + i, ALARM_MOTION));
        if (i == 0) QTest::mouseClick(list->CloseButton(), Qt::LeftButton);
        else list->close();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(list->Rows().RowCount(), i + 1);
    }
    list->show();
    QTest::keyClick(list.get(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->Store().Size(), 2u);
}

TEST_F(AlarmRecordDlgTest, ColumnTextsOfAnyShapeGiveTheirColumns) {
    auto list = MakeList();
    list->show();
    // Lets the layout settle, so that the viewport width compared below is the real one.
    QApplication::processEvents();
    QHeaderView* header = list->List()->header();
    EXPECT_EQ(list->Rows().columnCount(), 5);  // the shipped text fits the five columns
    int shipped = 0;
    for (int i = 0; i < 5; ++i) shipped += header->sectionSize(i);
    EXPECT_LE(shipped, list->List()->viewport()->width());

    struct Case {
        QString text;
        int columns;
        // Expected width of the second column; -1 skips the check where there is no such column.
        // The cases show that the last semicolon is optional and that a width that is not a number
        // becomes 0.
        int width1;
    } cases[] = {
        {"No columns here", 0, -1},
        {"Name,150;Source,200", 2, 200},
        {"Name,150;Source,wide;", 2, 0},
        {"a,1;b,2;c,3;d,4;e,5;f,6;g,7;h,8;i,9;j,10;", 10, 2},
    };
    for (const Case& c : cases) {
        list->SetColumns(c.text);
        EXPECT_EQ(list->Rows().columnCount(), c.columns) << c.text.toStdString();
        if (c.width1 >= 0) EXPECT_EQ(header->sectionSize(1), c.width1) << c.text.toStdString();
    }
    Add(*list, Alarm(kT0, ALARM_MOTION));
    EXPECT_EQ(list->Rows().Text(0, 9), "");  // columns past the fifth stay empty
}

TEST_F(AlarmRecordDlgTest, OddRecordsAndBurstsStayBounded) {
    auto list = MakeList(50);
    list->show();
    // A null record is ignored: the two alarms added after it give exactly two rows.
    list->AddAlarmRecord(nullptr);
    _tagALARM_UINT empty;
    Add(*list, empty);
    _tagALARM_UINT longTexts = Alarm(kT0, ALARM_MOTION, QString(100000, 'x'));
    longTexts.UserName = QString(5000, 'u');
    Add(*list, longTexts);
    EXPECT_EQ(list->Rows().RowCount(), 2);
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source).size(), 100000);
    EXPECT_EQ(list->Rows().Text(1, AlarmListModel::Source), "");

    // A burst far beyond the store: the oldest records go and take their rows with them.
    for (int i = 0; i < 1000; ++i) Add(*list, Alarm(kT0 + 1 + i, i % 2 ? ALARM_MOTION : ALARM_VIDEO_LOST, QString::number(i)));
    EXPECT_EQ(list->Store().Size(), 50u);
    // Fifty is below the row limit of 129, so here it is the store's dropped records that shorten
    // the list, leaving "950" to "999".
    EXPECT_EQ(list->Rows().RowCount(), 50);
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source), "999");
    EXPECT_EQ(list->Rows().Text(49, AlarmListModel::Source), "950");
    EXPECT_EQ(list->Rows().Text(49, AlarmListModel::Number), "    1");
    // An alarm older than all a full store keeps is not listed.
    Add(*list, Alarm(kT0 - 100, ALARM_MOTION, "late"));
    EXPECT_EQ(list->Rows().Text(0, AlarmListModel::Source), "999");
}
