#pragma once
// The e-map panel: the tree of maps (MapMng), a copy of the live device tree to drag channels
// from, the map tool bar and the map view. It adds, renames, changes and deletes maps (a map
// goes with its picture, its pins and its sub-maps) and tells the view which map to show.
// Closing it only hides it; hiding ends edit mode without a word.
#include "emap/CMapView.h"
#include "platform/Messages.h"

#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>
#include <functional>
#include <set>
#include <vector>

class CMapConfigDlg;
class CMapToolDlg;
class CMyMenu;
class QTreeWidget;
class QTreeWidgetItem;

// wParam: the map tree item whose label has just changed.
constexpr unsigned WM_MAPNAME_EDITED = WM_USER + 900;

class CDlgMapMng : public QWidget, public MessageTarget, public MapViewHost {
    Q_OBJECT
public:
    static constexpr int kAddCommand = 32881;
    static constexpr int kModifyCommand = 32932;
    static constexpr int kDeleteCommand = 32893;
    static constexpr int kPropertiesCommand = 32937;
    static constexpr int kEditCommand = 32954;
    static constexpr int kMapImage = 9;
    static constexpr int kRootImage = 10;

    explicit CDlgMapMng(QWidget* parent = nullptr);
    ~CDlgMapMng() override;

    // Builds the view, the tool bar and the two trees. Runs once (the constructor calls it).
    bool OnInitDialog();
    void SetShowTrees(bool show);
    bool TreesShown() const { return m_showTrees; }

    void ReloadMapTree();
    void ShowMapOfItem(QTreeWidgetItem* item);
    // Deletes the map, its sub-maps and their pins; the pictures inside "MAP/" go too.
    bool DeleteMap(QTreeWidgetItem* item);
    void FillDeviceTree();
    // FALSE when a sibling under parent (null: the top level) other than skip has the name.
    static bool IsMapNameFree(QTreeWidget* tree, const QString& name, QTreeWidgetItem* skip, QTreeWidgetItem* parent);

    // The map tree's mouse, as the operator uses it (points in the tree's viewport).
    void OnMapTreeRightClick(const QPoint& point);
    void OnMapTreeDoubleClick(const QPoint& point);
    // The end of label editing: the edited text.
    void OnMapLabelEdited(QTreeWidgetItem* item, const QString& text);
    void OnCommand(int command);
    void OnMapAdd();
    void OnMapModify();
    void OnMapDelete();
    void OnMapProperties();

    // MapViewHost.
    bool IsEditMode() const override;
    void AutoVideoPopup(CIDevice* channel) override;
    void ShowMapVideo(int index) override;

    CMapView* MapView() const { return m_mapView; }
    CMapToolDlg* ToolBar() const { return m_toolBar; }
    QTreeWidget* MapTree() const { return m_mapTree; }
    QTreeWidget* DeviceTree() const { return m_deviceTree; }
    QTreeWidgetItem* SelectedMapItem() const { return m_selectedItem; }
    static int MapIdOf(const QTreeWidgetItem* item);

    LPARAM OnMessage(const MsgEvent& msg) override;

    // How the pin video windows are reached (the frame installs them): open one for a channel,
    // or bring the one that shows it forward.
    struct VideoHooks {
        std::function<void(CIDevice* channel)> open;
        std::function<void(int index)> show;
    };
    static void SetVideoHooks(VideoHooks hooks);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LayoutChildren();
    void BuildMapTree(const std::vector<struct MapRow>& rows, int parentId, QTreeWidgetItem* parentItem);
    QTreeWidgetItem* AddMapItem(QTreeWidgetItem* parent, const QString& name, int mapId);
    void SelectMapItem(QTreeWidgetItem* item);
    void BlankView();
    void LoadMapOfItem(QTreeWidgetItem* item);
    void ShowMapOrBlank(int mapId, const QString& path, const QString& name);
    void TellMissingPictures();
    void CopyDeviceItems(QTreeWidgetItem* live, QTreeWidgetItem* own);
    void ExpandDeviceItem(QTreeWidgetItem* item);
    bool OnDeviceTreeMouse(QEvent* event);
    void DropChannel(const QPoint& screenPos);

    QTreeWidget* m_mapTree;
    CMapToolDlg* m_toolBar = nullptr;
    bool m_showTrees = true;
    bool m_initialised = false;
    QTreeWidgetItem* m_selectedItem = nullptr;
    std::vector<QIcon> m_mapImages;
    CMapView* m_mapView = nullptr;
    std::vector<QIcon> m_deviceImages;
    QTreeWidget* m_deviceTree;
    bool m_dragging = false;
    QTreeWidgetItem* m_dragItem = nullptr;
    QPoint m_pressPos;
    bool m_settingLabel = false;
    std::set<int> m_toldPictureMissing;      // maps whose missing picture the operator has heard of
    QStringList m_untoldPictureMissing;      // their names, until the panel is on the screen
};
