#pragma once
// What the widget benchmarks share: the program's registry and the administrator's live tree over
// the bench installation, and their main() under a widget application.
#include "bench_installation.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

#include <QtWidgets/QApplication>
#include <functional>

// The registry the rest of the program finds through g_pDeviceCache, filled by the live tree
// (g_pDeviceTree) as the administrator sees it. The tree hands its objects back before the
// registry goes.
class BenchLiveTree {
public:
    BenchLiveTree() {
        SetGlobalDeviceCache(&m_cache);
        g_pDeviceTree = &m_tree;
        GetTreeHooks().loggedInUser = [] { return TreeUser{1, 1, 0x7FFF}; };
    }
    ~BenchLiveTree() {
        g_pDeviceTree = nullptr;
        m_tree.Clear();
        SetGlobalDeviceCache(nullptr);
    }
    BenchLiveTree(const BenchLiveTree&) = delete;
    BenchLiveTree& operator=(const BenchLiveTree&) = delete;

    TVelTree& Tree() { return m_tree; }
    TDeviceCache& Cache() { return m_cache; }
    void Load() { m_tree.Reload(); }

private:
    TDeviceCache m_cache;
    TVelTree m_tree;
};

// An item and everything below it.
inline int CountTreeItems(QTreeWidgetItem* item) {
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i) count += CountTreeItems(item->child(i));
    return count;
}

// The installation's benchmarks under a widget application.
inline int RunWidgetBenchmarks(int argc, char** argv, int devices, int channelsPerDevice,
                               const std::function<bool(const QString& root)>& addRows = {}) {
    return RunInstallationBenchmarks<QApplication>(argc, argv, devices, channelsPerDevice, addRows);
}
