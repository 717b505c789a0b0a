#pragma once
// A copy of the live device tree with a check box on every item, in which the operator picks
// the channels of one record plan. The plan's channels start checked; checking an item checks
// its subtree and every item above it, unchecking clears its subtree and, once no top-level item
// stays checked, the items above it. Checked items are drawn bold.
#include "trees/TBaseTree.h"

#include <functional>
#include <vector>

class TCheckBoxTree : public TBaseTree {
    Q_OBJECT
public:
    static constexpr int kUnchecked = 1;
    static constexpr int kChecked = 2;

    explicit TCheckBoxTree(QWidget* parent = nullptr);

    // 0 (the program's mode): everything, the plan's channels checked; any other value: areas,
    // DVRs and IP cameras only, nothing checked.
    int m_copyMode = 0;
    // The identifier of the record plan being edited, read from the holding dialog at InitTree.
    void SetRecordPlanSource(std::function<int()> planId) { m_planId = std::move(planId); }

    bool InitTree() override;
    // The copy hands no object back to the registry.
    void Clear() override;
    // Appends every checked channel, depth first; the vector is not cleared.
    void GetCheckedChannels(std::vector<CIDevice*>& out) const;

    static int CheckState(const QTreeWidgetItem* item);
    // The click on an item's check box.
    void OnStateIconClick(QTreeWidgetItem* item) override;

private:
    void SetCheck(QTreeWidgetItem* item, int state, bool bold);
    void SetSubtree(QTreeWidgetItem* item, int state);
    bool AnyTopLevelChecked() const;

    std::function<int()> m_planId;
};
