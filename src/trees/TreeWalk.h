#pragma once
// Walks over a tree widget's items with a list of their own instead of recursion: however deep a
// tree nests (areas nested by a database changed by hand), the stack stays flat.
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <vector>

// What a walk does after an item.
enum class TreeWalkStep { Descend, SkipBelow, Stop };

// top, then everything below it, in tree order (each item before its children, the children
// first to last). visit(item) returns a TreeWalkStep; false when a visit said Stop.
template <class Visit>
bool WalkTreePreOrder(QTreeWidgetItem* top, Visit&& visit) {
    if (!top) return true;
    std::vector<QTreeWidgetItem*> pending{top};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        const TreeWalkStep step = visit(item);
        if (step == TreeWalkStep::Stop) return false;
        if (step == TreeWalkStep::SkipBelow) continue;
        // Pushed last first, so the first child comes next.
        for (int i = item->childCount() - 1; i >= 0; --i) pending.push_back(item->child(i));
    }
    return true;
}

// The items of the given trees, each after everything below it (children first to last, the
// trees in order): the order in which a tree can be taken apart from its leaves up.
inline std::vector<QTreeWidgetItem*> TreeItemsLeavesFirst(const QList<QTreeWidgetItem*>& tops) {
    std::vector<QTreeWidgetItem*> order;
    // Each item before its children, the last tree and the last child first; reversed, that is
    // every item after its children, first to last.
    std::vector<QTreeWidgetItem*> pending(tops.begin(), tops.end());
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        order.push_back(item);
        for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
    }
    return {order.rbegin(), order.rend()};
}

// Deletes every item of the tree from the leaves up: an item deleted with its children still below
// it deletes them one stack frame per level. The items leave the view first, in one step, so that
// taking them apart costs the view nothing.
inline void ClearTreeLeavesFirst(QTreeWidget& tree) {
    QList<QTreeWidgetItem*> tops;
    while (tree.topLevelItemCount() > 0) tops.append(tree.takeTopLevelItem(0));
    for (QTreeWidgetItem* each : TreeItemsLeavesFirst(tops)) qDeleteAll(each->takeChildren());
    qDeleteAll(tops);
}
