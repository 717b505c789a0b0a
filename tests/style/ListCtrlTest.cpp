// The check-box list and the sortable list as the device lists use them: heading texts, the
// check-all header, the messages a parent hears, sort orders, renumbering and stored widths.
#include "StyleTestSupport.h"
#include "Style/CCheckListCtrl.h"
#include "Style/CSortListCtrl.h"
#include "Style/ListText.h"
#include "common/TempDir.h"
#include "platform/RegistryFile.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using M = MessageRecorder::Message;

// The click lands 20 pixels into the section at half its height, so a column must be wider than
// that to be hit. The section's position is asked in viewport coordinates, which keeps the spot
// right when the header is scrolled, and the event goes to the viewport because that is the widget
// Qt delivers header mouse events to.
void ClickHeader(QHeaderView* header, int column) {
    const QPoint at(header->sectionViewportPosition(column) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Reads the texts in the order the rows stand now, top to bottom, so a sort order can be compared
// as one list.
QStringList Column(const QTreeWidget& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row) texts << list.topLevelItem(row)->text(column);
    return texts;
}

}  // namespace

TEST(ListHeadings, AddressKeysOrderAsAddresses) {
    struct Case { const char* text; quint32 key; };
    const Case cases[] = {
        {"10.0.0.2", 0x0A000002},  {"9.255.255.255", 0x09FFFFFF}, {"192.168.1.20", 0xC0A80114},
        {"1.2", 0x01020000},       {"a.b.c.d", 0},                {"", 0},
        {"1.2.3.4.5", 0x01020304}, {"1.2.3.260", 0x01020304},
        {"999.1.1.1", quint32(((999u * 256 | 1) * 256 | 1) * 256 | 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(AddressSortKey(QString::fromUtf8(c.text)), c.key) << c.text;
    // Compared as plain text both pairs would come out the other way round, since "1" sorts before
    // "9" and "100" before "20".
    EXPECT_LT(AddressSortKey("9.255.255.255"), AddressSortKey("10.0.0.2"));
    EXPECT_LT(AddressSortKey("192.168.1.20"), AddressSortKey("192.168.1.100"));
}

// A record is accepted when it is complete and made for the number of columns asked for; otherwise
// the parser returns an empty optional and the caller keeps the widths it has.
TEST(ListHeadings, WidthRecordsForOtherColumnCountsOrShortAreIgnored) {
    const QByteArray three = MakeColumnWidthRecord({10, 20, 30});
    EXPECT_EQ(ParseColumnWidthRecord(three, 3), (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(ParseColumnWidthRecord(three, 4));
    EXPECT_FALSE(ParseColumnWidthRecord(three.left(10), 3));
    EXPECT_FALSE(ParseColumnWidthRecord(QByteArray(), 0));
    // Four 0xFF bytes read as a signed 32-bit integer are -1, equal to the count asked for here. A
    // negative count must be refused even when both sides agree on it.
    EXPECT_FALSE(ParseColumnWidthRecord(MakeColumnWidthRecord({}).replace(0, 4, QByteArray("\xff\xff\xff\xff", 4)), -1));
}

// Walks one list through its life: rows added before Init, header clicks, single changes and
// removals. The last number of a message is 1 when the change leaves all rows checked and 0
// otherwise, and the header image follows the same condition.
TEST(CheckListCtrl, HeaderTogglesEveryRowAndRowsKeepTheHeaderInStep) {
    UseBuiltSkin();
    MessageRecorder host;
    auto* list = new CCheckListCtrl(&host, 1001);
    list->setGeometry(0, 0, 300, 200);
    // Headings are one string: columns are parted by semicolons, and a comma parts the text from
    // the width in pixels.
    ASSERT_TRUE(list->SetHeadings("Disk,80;Free space,120"));
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->columnWidth(1), 120);
    // Row 0 starts checked. With row 1 checked below, row 2 is the one that keeps the header image
    // unchecked after Init.
    for (int i = 0; i < 3; ++i) list->AddRow({QString::number(i), "x"}, i == 0);
    // Before Init: no bookkeeping is reported.
    list->SetCheck(1, true);
    EXPECT_TRUE(host.take().empty());
    ASSERT_TRUE(list->Init());
    // A second Init succeeds too, so a caller need not track whether it has been done.
    EXPECT_TRUE(list->Init());
    EXPECT_EQ(list->Header()->Column0Image(), kHeaderImageUnchecked);
    host.show();

    ClickHeader(list->header(), 1);  // another column: no box changes
    EXPECT_FALSE(list->GetCheck(2));
    EXPECT_TRUE(host.take().empty());

    ClickHeader(list->header(), 0);  // some unchecked: all become checked
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(list->GetCheck(row));
    EXPECT_EQ(list->Header()->Column0Image(), kHeaderImageChecked);
    // Rows 0 and 1 were checked already: one change, one message.
    EXPECT_EQ(host.take(), (std::vector<M>{{WM_CHECKLIST_CHECK_CHANGED, 1001, 1}}));

    list->SetCheck(1, false);
    EXPECT_EQ(host.take(), (std::vector<M>{{WM_CHECKLIST_CHECK_CHANGED, 1001, 0}}));
    EXPECT_EQ(list->Header()->Column0Image(), kHeaderImageUnchecked);
    list->SetCheck(1, true);
    EXPECT_EQ(host.take(), (std::vector<M>{{WM_CHECKLIST_CHECK_CHANGED, 1001, 1}}));

    EXPECT_TRUE(SaveScreenshot(*list, "checklist"));
    // This strip at the left end of the header holds the box. It is taken while the box is
    // checked, to be compared with the same strip after the click.
    const QImage checkedBox = list->header()->grab(QRect(4, 0, 16, list->header()->height())).toImage();
    ClickHeader(list->header(), 0);  // all checked: all become unchecked
    // The header shows the box it holds: the checked and the empty box differ.
    EXPECT_NE(list->header()->grab(QRect(4, 0, 16, list->header()->height())).toImage(), checkedBox);
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(list->GetCheck(row));
    // Three rows change here, so several messages may wait; the last one tells the final state.
    EXPECT_EQ(host.take().back(), (M{WM_CHECKLIST_CHECK_CHANGED, 1001, 0}));

    // A text change is no state change; a selection is one.
    list->topLevelItem(0)->setText(1, "y");
    EXPECT_TRUE(host.take().empty());
    // Messages are recorded for item state in general, so a parent must not take every one of them
    // for a changed check box.
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_FALSE(host.take().empty());

    // A row without a box counts as checked; removing the last unchecked rows leaves all checked.
    auto* plain = new QTreeWidgetItem(QStringList{"no box"});
    list->addTopLevelItem(plain);
    EXPECT_EQ(RowStateImage(*plain), 0);
    for (int row = 0; row < 3; ++row) list->SetCheck(row, true);
    EXPECT_TRUE(list->AllChecked());
    list->SetCheck(0, false);
    // takeTopLevelItem hands the item to the caller, hence the delete. Row 0 was the one unchecked
    // row, so its removal alone turns the answer to true.
    delete list->takeTopLevelItem(0);
    EXPECT_TRUE(list->AllChecked());
    // With no rows left there is no unchecked one, so an empty list counts as all checked.
    list->clear();
    EXPECT_TRUE(list->AllChecked());
}

// The two colours are passed odd rows first: row 0 shows the second colour, white, and row 1 the
// first, (223, 255, 240).
TEST(CheckListCtrl, AlternatingRowsUseTheEvenColourFirst) {
    CCheckListCtrl list;
    list.resize(200, 100);
    list.SetHeadings("A,100");
    list.AddRow({"row 0"});
    list.AddRow({"row 1"});
    list.SetAlternateRowColors(true, RGBRef(223, 255, 240), RGBRef(255, 255, 255));
    list.show();
    const QImage shown = list.viewport()->grab().toImage();
    const QRect r0 = list.visualItemRect(list.topLevelItem(0));
    const QRect r1 = list.visualItemRect(list.topLevelItem(1));
    // Samples near the right end of the row, away from its short text, so that a glyph pixel is
    // not taken for the background.
    EXPECT_EQ(QColor(shown.pixel(r0.right() - 3, r0.center().y())), QColor(255, 255, 255));
    EXPECT_EQ(QColor(shown.pixel(r1.right() - 3, r1.center().y())), QColor(223, 255, 240));
}

TEST(CheckListCtrl, HeaderToggleOfTwoThousandRowsPostsOneMessageEach) {
    UseBuiltSkin();
    MessageRecorder host;
    auto* list = new CCheckListCtrl(&host, 5);
    list->SetHeadings("Channel,100");
    for (int i = 0; i < 2000; ++i) list->AddRow({QString::number(i)});
    ASSERT_TRUE(list->Init());
    // Calls the header's handler directly, so the host need not be shown for a mouse click.
    list->Header()->OnItemClick(0);
    const auto got = host.take();
    ASSERT_EQ(got.size(), 2000u);
    // All rows start unchecked, so the list becomes wholly checked with the 2000th change. One
    // message carries 1, and it has to be the last; a 1 earlier on would mean the state was worked
    // out before all rows had changed.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const M& m) { return m.lParam == 1; }), 1);
    EXPECT_EQ(got.back().lParam, 1);
}

namespace {

// Four rows that are out of order in all four columns, so a sort on any of them visibly moves
// rows. "Alpha" and "alpha" differ in case alone. LoadColumnInfo follows SetHeadings because
// stored widths replace the ones given in the headings; a test that wants stored widths must write
// them before it creates the fixture.
struct SortFixture {
    MessageRecorder host;
    CSortListCtrl* list;
    SortFixture() {
        list = new CSortListCtrl(&host, 1017);
        list->resize(600, 200);
        list->SetHeadings("No.,40;Name,100;Kind,80;Address,120");
        list->LoadColumnInfo(4);
        list->AddItem({"7", "beta", "dvr", "10.0.0.2"});
        list->AddItem({"3", "Alpha", "ipc", "9.255.255.255"});
        list->AddItem({"1", "gamma", "nvr", "192.168.1.100"});
        list->AddItem({"9", "alpha", "dvr", "192.168.1.20"});
        host.show();
    }
};

}  // namespace

TEST(SortListCtrl, ClicksSortFlipAndRenumber) {
    UseBuiltSkin();
    SortFixture f;
    ClickHeader(f.list->header(), 3);
    EXPECT_EQ(Column(*f.list, 3), (QStringList{"9.255.255.255", "10.0.0.2", "192.168.1.20", "192.168.1.100"}));
    // The first column is rewritten after the sort: the 7, 3, 1 and 9 from the fixture are gone
    // and the rows are numbered by position.
    EXPECT_EQ(Column(*f.list, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(f.list->header()->sortIndicatorSection(), 3);

    ClickHeader(f.list->header(), 1);
    const QStringList ascending = Column(*f.list, 1);
    EXPECT_TRUE(f.list->Ascending());
    EXPECT_EQ(f.list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Just the place of "gamma" is fixed, which leaves open how "Alpha" and "alpha" are ordered
    // between themselves.
    EXPECT_EQ(ascending.indexOf("gamma"), 3);
    ClickHeader(f.list->header(), 1);
    QStringList descending = Column(*f.list, 1);
    std::reverse(descending.begin(), descending.end());
    // The second click must give the exact mirror image, including the two names that differ in
    // case alone.
    EXPECT_EQ(descending, ascending);
    EXPECT_EQ(f.list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A different column starts ascending again, although the column before it was left
    // descending.
    ClickHeader(f.list->header(), 2);
    EXPECT_TRUE(f.list->Ascending());
    EXPECT_EQ(Column(*f.list, 2), (QStringList{"dvr", "dvr", "ipc", "nvr"}));
    EXPECT_EQ(Column(*f.list, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(SaveScreenshot(*f.list, "sortlist"));
}

TEST(SortListCtrl, SortsOnItsOwnCopiesAndKeepsUserValues) {
    SortFixture f;
    // A text put in straight through the tree (not through the list) does not change the order.
    f.list->topLevelItem(0)->setText(1, "zzz");
    // The values 100 to 103 are given in insertion order, so 100 marks the "beta" row wherever a
    // sort takes it.
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(f.list->SetItemData(row, 100 + row));
    // The rows are 0 to 3, so an index past the end is answered with false.
    EXPECT_FALSE(f.list->SetItemData(4, 1));
    EXPECT_FALSE(f.list->SetItemText(9, 1, "x"));
    f.list->OnColumnClick(1);
    const int beta = Column(*f.list, 1).indexOf("zzz");
    // "gamma" belongs last, at index 3. Had the shown "zzz" been compared, this row would stand
    // there instead.
    EXPECT_LT(beta, 3);  // sorted as "beta"
    EXPECT_EQ(f.list->GetItemData(beta), 100u);
    f.list->DeleteAllItems();
    EXPECT_EQ(f.list->topLevelItemCount(), 0);
}

TEST(SortListCtrl, ColumnZeroTogglesChecksOnlyAfterInit) {
    UseBuiltSkin();
    SortFixture f;
    // Before Init a click on column 0 does nothing at all: no box changes and no sort starts, so
    // the sort column stays -1. After Init the click toggles the boxes and still leaves the sort
    // column alone.
    ClickHeader(f.list->header(), 0);
    EXPECT_EQ(f.list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(f.list->SortColumn(), -1);
    ASSERT_TRUE(f.list->Init());
    ClickHeader(f.list->header(), 0);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(f.list->topLevelItem(row)->checkState(0), Qt::Checked);
    EXPECT_EQ(f.list->Header()->Column0Image(), kHeaderImageChecked);
    ClickHeader(f.list->header(), 0);
    EXPECT_EQ(f.list->topLevelItem(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(f.list->SortColumn(), -1);
}

TEST(SortListCtrl, ProfileWidthsApplyOnlyForTheSameColumnCount) {
    TempProgramDir dir;
    RegistryFile profile;
    // A record is stored as hex text under the list's control id; 1017 is the id the fixture uses.
    ASSERT_TRUE(profile.WriteString(kListCtrlsProfileKey, "1017",
                                    QString::fromLatin1(MakeColumnWidthRecord({41, 101, 81, 121}).toHex())));
    ASSERT_TRUE(profile.WriteString(kListCtrlsProfileKey, "1018",
                                    QString::fromLatin1(MakeColumnWidthRecord({9, 9, 9}).toHex())));
    ASSERT_TRUE(profile.WriteString(kListCtrlsProfileKey, "1019", "zz-not-hex"));
    SortFixture f;
    EXPECT_EQ(f.list->columnWidth(3), 121);
    // 1018 has a readable record for three columns and 1019 has text that is not hex. Both lists
    // have four columns and must keep the widths from their headings.
    for (int id : {1018, 1019}) {
        CSortListCtrl other(nullptr, id);
        other.SetHeadings("No.,40;Name,100;Kind,80;Address,120");
        other.LoadColumnInfo(4);
        EXPECT_EQ(other.columnWidth(0), 40) << id;
        EXPECT_EQ(other.columnWidth(3), 120) << id;
    }
    // What the header would store reads back as the widths just loaded, so saving and loading do
    // not drift.
    EXPECT_EQ(ParseColumnWidthRecord(f.list->Header()->StoreWidths(), 4), (std::vector<int>{41, 101, 81, 121}));
}
