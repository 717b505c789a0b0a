#include "trees/LiveTreeCopy.h"

#include "devices/CIDevice.h"
#include "foundation/TGlobal.h"
#include "trees/TBaseTree.h"
#include "trees/TVelTree.h"

namespace {
int CopyBranch(const CopyItemFn& copyItem, QTreeWidgetItem* liveItem, QTreeWidgetItem* copyParent) {
    CIDevice* object = TBaseTree::ItemObject(liveItem);
    if (!object) return 0;
    QTreeWidgetItem* copy = copyItem(copyParent, object);
    if (!copy) return 0;
    int copied = 1;
    for (int i = 0; i < liveItem->childCount(); ++i) copied += CopyBranch(copyItem, liveItem->child(i), copy);
    return copied;
}
}  // namespace

int CopyLiveTree(const CopyItemFn& copyItem, TBaseTree* source) {
    TBaseTree* live = source ? source : g_pDeviceTree;
    if (!live || live->topLevelItemCount() == 0) return 0;
    return CopyBranch(copyItem, live->topLevelItem(0), nullptr);
}

int CopyImageOf(CIDevice* object) {
    if (!object) return 1;
    if (object->IsArea()) return 0;
    if (object->IsChannel()) return 4;
    return 1;
}
