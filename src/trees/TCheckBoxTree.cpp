/*
 * Copies the live device tree into items with check boxes, applies the click rules and reports the
 * checked channels. InitTree empties the view, copies the nodes and sets the first checks; clicks
 * then go through OnStateIconClick, and GetCheckedChannels reads the outcome. The state lives in
 * each item's Qt::CheckStateRole data, which SetCheck writes and CheckState reads. The copy mode
 * and the plan source are read during InitTree, so they must be set before it.
 */
#include "trees/TCheckBoxTree.h"

#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "trees/LiveTreeCopy.h"
#include "trees/TreeWalk.h"

namespace {
constexpr int kIconSize = 18;
constexpr QRgb kIconMask = 0xFFCDCDCF;  // RGB(205, 205, 207)

// The other copy mode keeps areas, recorders of kind 1 and IP cameras, and opens only areas.
bool KeptInOtherMode(CIDevice* object, CIDevice* parentObject) {
    // A null parent object passes this test; a channel under a recorder fails it, because its
    // parent is no area.
    if (parentObject && !parentObject->IsArea()) return false;
    return object->IsArea() || object->GetType() == DEV_DVS || object->IsIPCamera();
}
}  // namespace

TCheckBoxTree::TCheckBoxTree(QWidget* parent) : TBaseTree(parent) {}

int TCheckBoxTree::CheckState(const QTreeWidgetItem* item) {
    // A null item, or one with no check data, reads as kUnchecked.
    return item && item->data(0, Qt::CheckStateRole).toInt() == Qt::Checked ? kChecked : kUnchecked;
}

void TCheckBoxTree::Clear() {
    // The current item is reset before clear() deletes the items.
    SetCurrent(nullptr);
    clear();
}

void TCheckBoxTree::SetCheck(QTreeWidgetItem* item, int state, bool bold) {
    // Data only: the control never toggles it by itself (the item is not user-checkable), the
    // click rules below do.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setData(0, Qt::CheckStateRole, state == kChecked ? Qt::Checked : Qt::Unchecked);
    QFont font = item->font(0);
    font.setBold(bold);
    item->setFont(0, font);
}

bool TCheckBoxTree::InitTree() {
    LoadBackground(SkinFile(QStringLiteral("ServerTreeBk.bmp")), 1);
    LoadImageList(SkinFile(QStringLiteral("ImageList.bmp")), kIconSize, kIconMask);
    Clear();
    const int planId = m_planId ? m_planId() : 0;
    bool top = true;
    const int copied = CopyLiveTree([&](QTreeWidgetItem* parent, CIDevice* object) -> QTreeWidgetItem* {
        // The first node is exempt from the filter, so the copy keeps its root in either mode.
        if (!top && m_copyMode != 0 && !KeptInOtherMode(object, ItemObject(parent))) return nullptr;
        QTreeWidgetItem* item = NewCopyItem(object->GetName(), top ? 0 : CopyImageOf(object), object);
        top = false;
        (parent ? parent : invisibleRootItem())->addChild(item);
        // The plan's channels start checked, in normal type, with nothing above them checked.
        const int plan = object->IsChannel() ? object->GetRecScheduleID() : 0;
        // Zero means no plan on both sides: without a source planId is 0, and a channel without a
        // plan also gives 0. The plan != 0 test keeps such a channel unchecked.
        SetCheck(item, m_copyMode == 0 && plan != 0 && plan == planId ? kChecked : kUnchecked, false);
        return item;
    });
    if (!copied) return false;
    TBaseTree::ExpandAll(topLevelItem(0));
    return true;
}

void TCheckBoxTree::SetSubtree(QTreeWidgetItem* item, int state) {
    WalkTreePreOrder(item, [this, state](QTreeWidgetItem* each) {
        SetCheck(each, state, state == kChecked);
        return TreeWalkStep::Descend;
    });
}

bool TCheckBoxTree::AnyTopLevelChecked() const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CheckState(topLevelItem(i)) == kChecked) return true;
    return false;
}

void TCheckBoxTree::OnStateIconClick(QTreeWidgetItem* item) {
    if (!item) return;
    if (CheckState(item) == kChecked) {
        SetSubtree(item, kUnchecked);
        // While a top-level item is still checked, the items above the clicked one keep their
        // check, even if nothing below them is checked. The loop below runs, for example, right
        // after InitTree, when a plan's channel is checked but its root is not.
        if (AnyTopLevelChecked()) return;
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) SetCheck(up, kUnchecked, false);
        return;
    }
    SetSubtree(item, kChecked);
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) SetCheck(up, kChecked, true);
}

void TCheckBoxTree::GetCheckedChannels(std::vector<CIDevice*>& out) const {
    QTreeWidgetItemIterator it(const_cast<TCheckBoxTree*>(this));  // depth first, pre-order
    for (; *it; ++it) {
        CIDevice* object = ItemObject(*it);
        // Checked areas and devices are passed over; they only carry the check for what lies below
        // them.
        if (CheckState(*it) == kChecked && object && object->IsChannel()) out.push_back(object);
    }
}
