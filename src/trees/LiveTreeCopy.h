#pragma once
// The device trees other than the live tree are copies of the live tree's first top-level item
// and everything below it, in tree order, with the same registered objects.
#include <functional>

class CIDevice;
class QTreeWidgetItem;
class TBaseTree;

// Makes the copy of one live item below a copied parent (null for the top item); returns the new
// item, or null to leave that branch out.
using CopyItemFn = std::function<QTreeWidgetItem*(QTreeWidgetItem* copyParent, CIDevice* object)>;

// Walks the live tree (g_pDeviceTree, or `source`) from its first top-level item, depth first.
// Items without an object are left out with their branch. Returns the number of items copied.
int CopyLiveTree(const CopyItemFn& copyItem, TBaseTree* source = nullptr);

// The image of an object in the copies: 0 area, 4 channel, 1 every kind of device.
int CopyImageOf(CIDevice* object);
