// The device panel, the drag tree and the self-painted tree.
#include "TreeTestSupport.h"

#include "Style/SkinPaths.h"
#include "foundation/TextTable.h"
#include "trees/CDlgDev.h"
#include "trees/CTreeCtrlBT.h"
#include "trees/TDragTreeCtrl.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

class DevicePanel : public TreeDbTest {};

TEST_F(DevicePanel, PublishesItsTreeAndKeepsItBelowTheHeader) {
    // One area row with parent 0 must be in the table before OnInitDialog runs; it is the single
    // top-level item expected below.
    InsertRow("insert into AreaMng (AreaName, ParentAreaID) values (?, ?)", {"Hall", 0});
    CDlgDev panel;
    panel.resize(258, 600);
    panel.show();
    ASSERT_TRUE(panel.OnInitDialog());
    EXPECT_EQ(g_pDeviceTree, &panel.Tree());
    EXPECT_EQ(panel.Tree().topLevelItemCount(), 1);
    // The tree starts at (2, 40) and fills the rest: 258 - 2 = 256 wide and 600 - 40 = 560 high.
    // At 300 x 700 the same sums give 298 and 660.
    EXPECT_EQ(panel.Tree().geometry(), QRect(2, 40, 256, 560));
    panel.resize(300, 700);
    EXPECT_EQ(panel.Tree().geometry(), QRect(2, 40, 298, 660));
    // Built from corner points, which QRect counts as inside. The panel's last column is 299, so
    // the title ends 8 pixels before it.
    EXPECT_EQ(CDlgDev::TitleRect(panel.rect()), QRect(QPoint(42, 11), QPoint(291, 39)));  // to the right edge
}

TEST_F(DevicePanel, HeaderClickTogglesTheSection) {
    CDlgDev panel;
    panel.resize(258, 600);
    panel.OnInitDialog();
    std::vector<int> arranged;
    QObject::connect(&panel, &CDlgDev::arrangeSections, [&](int section) { arranged.push_back(section); });
    SendMouse(&panel, QEvent::MouseButtonRelease, {100, 38}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(panel.IsExpanded());
    // One pixel lower is already off the header. A second toggle would turn IsExpanded back to
    // false and add another entry to arranged, so both checks pin the boundary at y = 39.
    SendMouse(&panel, QEvent::MouseButtonRelease, {100, 39}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(panel.IsExpanded());
    EXPECT_EQ(arranged, std::vector<int>{6});
}

namespace {
// Stands in for the parent window and keeps a copy of each message's number and parameters, so a
// test can check them after delivery.
class DragTreeHost : public QWidget, public MessageTarget {
public:
    LPARAM OnMessage(const MsgEvent& msg) override {
        received.push_back({msg.message(), msg.wParam(), msg.lParam()});
        return 0;
    }
    // Messages get the first look; an event DispatchMsgEvent does not take goes on to QWidget,
    // which still has to handle show, resize and the rest.
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
    std::vector<ReceivedMsg> received;
};

// A 200 pixel wide tree with two items inside a 500 pixel wide host, which leaves room to release
// the mouse beside the tree. The host owns the tree and the tree owns its items, so the raw
// pointers are not deleted here.
class DragTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tick = 1000;
        // The clock moves on by 20 at each reading, so two readings never give the same tick.
        // GuardedStartAndEmptySpace freezes it to show that a drag depends on this.
        TBaseTree::SetTickSource([this] { return tick += 20; });
        host.resize(500, 400);
        tree = new TDragTreeCtrl(&host);
        tree->setGeometry(0, 0, 200, 400);
        first = new QTreeWidgetItem(tree, QStringList("Group A"));
        second = new QTreeWidgetItem(tree, QStringList("Group B"));
        host.show();
    }
    // The tick source is set on the class and the lambda holds this fixture's pointer, so it must
    // be cleared before the fixture is gone.
    void TearDown() override { TBaseTree::SetTickSource({}); }
    // Plays a whole drag in viewport coordinates: press on the item's centre, move 30 pixels down
    // with the button held, release at the given point. Posted messages are delivered before it
    // returns, so host.received is up to date afterwards.
    void Drag(QTreeWidgetItem* item, const QPoint& release) {
        QWidget* view = tree->viewport();
        const QPoint start = tree->visualItemRect(item).center();
        SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, start + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
        DeliverPosted();
    }
    uint32_t tick = 0;
    DragTreeHost host;
    TDragTreeCtrl* tree = nullptr;
    QTreeWidgetItem* first = nullptr;
    QTreeWidgetItem* second = nullptr;
};
}  // namespace

TEST_F(DragTreeTest, ReleaseOutsideTheTreePostsTheItemsDeviceIdToTheParent) {
    first->setData(0, TDragTreeCtrl::kDeviceIdRole, 0x10203u);
    Drag(first, {300, 100});
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0].msg, WM_TREE_ITEM_DROPPED);
    EXPECT_EQ(host.received[0].wParam, WPARAM(0x10203));
    EXPECT_EQ(host.received[0].lParam, -1);
    Drag(first, tree->visualItemRect(second).center());  // over another item of the tree
    Drag(first, {200, 100});                             // the right edge counts as outside
    // The first drag posted one message, the drop on the other item none, and the one at x = 200
    // another. The tree covers columns 0 to 199.
    EXPECT_EQ(host.received.size(), 2u);
}

// The item is deleted while the drop waits in the queue: the receiver still gets the id, which
// it looks up, never a pointer to a freed item.
TEST_F(DragTreeTest, ADropThatOutlivesItsItemCarriesTheId) {
    second->setData(0, TDragTreeCtrl::kDeviceIdRole, 77u);
    // The steps of Drag are written out because Drag would deliver the message before the item
    // could be deleted.
    QWidget* view = tree->viewport();
    const QPoint start = tree->visualItemRect(second).center();
    SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, start + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, {300, 100}, Qt::LeftButton, Qt::NoButton);
    delete second;
    second = nullptr;
    // The tree must drop its own pointer to the dragged item as well, not just keep it out of the
    // message.
    EXPECT_EQ(tree->DragItem(), nullptr);
    DeliverPosted();
    ASSERT_EQ(host.received.size(), 1u);
    EXPECT_EQ(host.received[0].wParam, WPARAM(77));
}

TEST_F(DragTreeTest, GuardedStartAndEmptySpace) {
    // With the clock standing still, no time passes between press and move, and the same gesture
    // that posts a drop elsewhere must post nothing.
    TBaseTree::SetTickSource([] { return 7000u; });
    Drag(first, {300, 100});
    EXPECT_TRUE(host.received.empty());
    tree->setCurrentItem(nullptr);
    // y = 390 lies far below the two rows, so the press hits no item. It must neither choose a
    // current item nor take the focus.
    SendMouse(tree->viewport(), QEvent::MouseButtonPress, {100, 390}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_FALSE(tree->hasFocus());
}

TEST(TreeCtrlBT, RowLooks) {
    using Fill = CTreeCtrlBT::RowFill;
    struct Case {
        bool children, parent, selected, hovered, styled;
        Fill fill;
        bool group, bold, whiteText;
    };
    // A row counts as a group when it has children or no parent. Banner and bold appear in the
    // styled group rows, white text in the styled selected ones; the last two cases show an
    // unstyled tree, where selection brings no fill.
    const Case cases[] = {
        {false, false, false, false, true, Fill::Banner, true, true, false},  // root without children
        {true, false, true, false, true, Fill::Banner, true, true, true},     // selected group keeps its banner
        {false, true, true, false, true, Fill::Selection, false, false, true},
        {false, true, false, true, true, Fill::Hover, false, false, false},
        {false, true, false, false, true, Fill::None, false, false, false},
        {true, true, false, true, false, Fill::Hover, true, false, false},
        {true, true, true, false, false, Fill::None, true, false, false},
    };
    for (const Case& c : cases) {
        const auto look = CTreeCtrlBT::LookOfRow(c.children, c.parent, c.selected, c.hovered, c.styled);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.groupRow, c.group);
        EXPECT_EQ(look.bold, c.bold);
        EXPECT_EQ(look.text == QColor(Qt::white), c.whiteText);
    }
}

TEST(TreeCtrlBT, PicturesAndButtons) {
    TempDir dir;
    QImage red(11, 11, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.file("page.bmp")));
    // The name promises a bitmap but the content is text, so the file exists and only decoding it
    // can fail.
    QFile broken(dir.file("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    CTreeCtrlBT tree;
    // The two button pictures must match in size: 11 x 11 against 12 x 12 is refused and leaves
    // the tree without buttons.
    EXPECT_FALSE(tree.SetExpandImages(red, red.scaled(12, 12), 0xFF00FF));
    EXPECT_FALSE(tree.HasExpandButtons());
    EXPECT_TRUE(tree.SetExpandImages(red, red, 0xFF00FF));
    QTreeWidgetItem* group = tree.InsertItemWithImage(nullptr, "Group", QString(), Qt::blue, 1);
    ASSERT_NE(group, nullptr);
    QTreeWidgetItem* page = tree.InsertItemWithImage(group, "Page", dir.file("page.bmp"), Qt::blue, 2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->data(0, Qt::UserRole).value<quintptr>(), 2u);
    // A null result does not mean that no row was added: the group then has two children, and the
    // second carries no id because 3 was never stored.
    EXPECT_EQ(tree.InsertItemWithImage(group, "Broken", dir.file("broken.bmp"), Qt::blue, 3), nullptr);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_FALSE(group->child(1)->data(0, Qt::UserRole).isValid());

    // Paints without a screen: group banner on top, page below.
    tree.resize(200, 120);
    tree.expandAll();
    tree.show();
    const QImage shot = tree.viewport()->grab().toImage();
    // Asks only that something other than white was painted in the group's row, not for a
    // particular colour.
    EXPECT_NE(shot.pixelColor(150, tree.visualItemRect(group).center().y()), QColor(Qt::white));
}
