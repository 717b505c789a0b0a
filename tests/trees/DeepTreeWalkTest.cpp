// Trees nested far deeper than any import takes (a database changed by hand) are expanded, checked
// and taken apart without recursion: a walk that went one stack frame per level would overflow.
#include "common/ShallowStack.h"
#include "devices/CDevArea.h"
#include "devices/DeviceRecord.h"
#include "trees/TBaseTree.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TVelTree.h"

#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

constexpr int kDepth = 8000;

// A chain of kDepth items below the tree's one top-level item; returns the innermost.
QTreeWidgetItem* AddChain(QTreeWidget& tree) {
    auto* top = new QTreeWidgetItem(QStringList(QStringLiteral("level 0")));
    QTreeWidgetItem* item = top;
    for (int level = 1; level < kDepth; ++level) {
        auto* child = new QTreeWidgetItem(QStringList(QStringLiteral("level %1").arg(level)));
        item->addChild(child);
        item = child;
    }
    tree.addTopLevelItem(top);
    return item;
}

struct WalkCase {
    const char* name;
    std::function<std::unique_ptr<TBaseTree>()> make;
    std::function<void(TBaseTree&, QTreeWidgetItem* top)> walk;
    std::function<bool(const QTreeWidgetItem* innermost)> reached;
};

}  // namespace

TEST(DeepTreeWalk, ExpandsChecksAndClearsAChainEightThousandDeep) {
    const WalkCase cases[] = {
        {"expand all", [] { return std::make_unique<TBaseTree>(); },
         [](TBaseTree& tree, QTreeWidgetItem* top) { tree.ExpandAll(top); },
         [](const QTreeWidgetItem* innermost) { return innermost->parent()->isExpanded(); }},
        {"expand all in the live tree", [] { return std::make_unique<TVelTree>(); },
         [](TBaseTree& tree, QTreeWidgetItem* top) { tree.ExpandAll(top); },
         [](const QTreeWidgetItem* innermost) { return innermost->parent()->isExpanded(); }},
        {"check a branch", [] { return std::make_unique<TCheckBoxTree>(); },
         [](TBaseTree& tree, QTreeWidgetItem* top) { tree.OnStateIconClick(top); },
         [](const QTreeWidgetItem* innermost) {
             return TCheckBoxTree::CheckState(innermost) == TCheckBoxTree::kChecked;
         }},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TBaseTree> tree = c.make();
        const QTreeWidgetItem* innermost = AddChain(*tree);
        {
            ShallowStack shallow;
            c.walk(*tree, tree->topLevelItem(0));
            EXPECT_TRUE(c.reached(innermost));
            // Taken apart from the leaves up: neither the walk nor the items' destructors recurse.
            tree->TBaseTree::Clear();
        }
        EXPECT_EQ(tree->topLevelItemCount(), 0);
    }
}

TEST(DeepTreeWalk, FindsAnAreaByItsKeyAtTheBottomOfAChainEightThousandDeep) {
    TBaseTree tree;
    QTreeWidgetItem* innermost = AddChain(tree);
    // Every item of the chain shows an area of its own, as the live tree's items do.
    std::vector<std::unique_ptr<CDevArea>> areas;
    int level = kDepth;
    for (QTreeWidgetItem* item = innermost; item; item = item->parent()) {
        DeviceRecord record;
        record.nType = DEV_AREA;
        record.ID = level--;
        record.UniqueID = uint32_t(record.ID);
        FormatAreaTreeKey(record);
        areas.push_back(std::make_unique<CDevArea>(record));
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(areas.back().get())));
    }
    const QByteArray key = areas.front()->GetTreeKey();
    {
        ShallowStack shallow;
        EXPECT_EQ(tree.FindItemByGuid(tree.invisibleRootItem(), key.constData()), innermost);
        EXPECT_EQ(tree.FindItemByGuid(tree.invisibleRootItem(), "32_0"), nullptr);
        tree.TBaseTree::Clear();
    }
}
