#pragma once
// The e-map panel on the test database, with the live tree it copies its devices from, and what
// an operator does on its map tree.
#include "EmapTestSupport.h"
#include "common/OperatorActions.h"

#include "Style/CPngButton.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapToolDlg.h"
#include "foundation/TextTable.h"
#include "trees/TVelTree.h"

#include <QtWidgets/QTreeWidget>
#include <functional>
#include <memory>

class MapPanel : public EmapDbTest {
protected:
    void TearDown() override {
        CMapConfigDlg::SetFileChooser({});
        CMapConfigDlg::SetTickSource({});
        panel.reset();
        g_pDeviceTree = nullptr;
        EmapDbTest::TearDown();
    }
    int InsertMap(const QString& name, int parent, const QString& path, const char* isDefault = "FALSE") {
        return InsertRow("insert into MapMng (MapName, ParentMapID, MapPath, DefaultMap) values (?,?,?,?)",
                         {name, parent, path, isDefault});
    }
    void OpenPanel() {
        LoadTree();
        g_pDeviceTree = tree.get();
        panel = std::make_unique<CDlgMapMng>();
        panel->setGeometry(0, 0, 1000, 700);
        panel->show();
        SendMsg(panel.get(), WM_RELOAD_MAP_TREE);
        QCoreApplication::processEvents();
    }
    // Each item of the map tree: indentation and text.
    QStringList TreeLines() {
        QStringList out;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out << QString(depth * 2, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < panel->MapTree()->topLevelItemCount(); ++i) walk(panel->MapTree()->topLevelItem(i), 0);
        return out;
    }
    // A right click on a map tree item and the choice of a menu item by its text.
    bool ChooseOnMapItem(QTreeWidgetItem* item, int textId, QStringList* offered = nullptr) {
        return Operator::ChooseMenuItem([&] { Operator::RightClickItem(panel->MapTree(), item); }, {GetLangText(textId)},
                                        offered);
    }
    // The tool bar's images are not drawn here, so its buttons have no size to click.
    void EnterEditMode() {
        panel->ToolBar()->ButtonById(CMapToolDlg::kEdit)->click();
        ASSERT_TRUE(panel->IsEditMode());
    }
    QTreeWidgetItem* MapItem(const QString& text) {
        const auto found = panel->MapTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    int Rows(const char* sql) { return GetRecordCount(QLatin1String(sql)); }

    std::unique_ptr<CDlgMapMng> panel;
};
