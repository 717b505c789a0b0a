/*
 * Copies the live tree by walking it with a stack of pairs: a live item and the copied parent it
 * belongs under. The caller's function makes each copy, which then becomes the parent for that
 * item's children.
 */
#include "trees/LiveTreeCopy.h"

#include "devices/CIDevice.h"
#include "foundation/TGlobal.h"
#include "trees/TBaseTree.h"
#include "trees/TVelTree.h"

#include <vector>

namespace {
// Depth first, in tree order, with a list of its own instead of recursion: however deep the areas
// nest, the stack stays flat.
int CopyBranch(const CopyItemFn& copyItem, QTreeWidgetItem* top) {
    struct Pending {
        QTreeWidgetItem* live;
        QTreeWidgetItem* copyParent;
    };
    std::vector<Pending> pending{{top, nullptr}};
    int copied = 0;
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        CIDevice* object = TBaseTree::ItemObject(next.live);
        if (!object) continue;
        QTreeWidgetItem* copy = copyItem(next.copyParent, object);
        if (!copy) continue;
        ++copied;
        // Pushed last child first because the stack pops from its end: children A, B, C go in as
        // C, B, A and come out in tree order, A's whole branch before B.
        for (int i = next.live->childCount() - 1; i >= 0; --i) pending.push_back({next.live->child(i), copy});
    }
    return copied;
}
}  // namespace

int CopyLiveTree(const CopyItemFn& copyItem, TBaseTree* source) {
    TBaseTree* live = source ? source : g_pDeviceTree;
    if (!live || live->topLevelItemCount() == 0) return 0;
    return CopyBranch(copyItem, live->topLevelItem(0));
}

int CopyImageOf(CIDevice* object) {
    if (!object) return 1;
    if (object->IsArea()) return 0;
    if (object->IsChannel()) return 4;
    return 1;
}
