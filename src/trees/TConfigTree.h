#pragma once
// The tree of areas, devices and channels in the device management dialog: a copy of the live
// tree's first top-level item with the same registered objects, where the operator adds, renames
// and deletes areas, adds and deletes devices and opens a device's web configuration. Each edit
// writes the database first (a deletion in one transaction), then brings the live tree, the
// registry, the running video and the tour groups up to date, logs and notifies.
//
// The dialog that holds the tree implements IConfigTreeOwner; the dialogs the commands run are
// reached through ConfigTreeDialogs, which the configuration dialogs fill.
#include "trees/TBaseTree.h"

#include <functional>
#include <optional>

class CMyMenu;

namespace ConfigMenu {
constexpr int kAddArea = 32874;
constexpr int kAddDevice = 32875;
constexpr int kDeleteArea = 32876;
constexpr int kDeleteDevice = 32877;
constexpr int kLanSearch = 32894;
constexpr int kModifyArea = 32926;
constexpr int kRemoteConfig = 32927;
}  // namespace ConfigMenu

constexpr unsigned USER_RIGHT_EDIT_DEVICES = 0x1;

// What the tree needs of the device management dialog that holds it.
class IConfigTreeOwner {
public:
    virtual ~IConfigTreeOwner() = default;
    // The device page: shows the device (null hides the page), enabled or not.
    virtual void ShowDevicePage(CIDevice* device, bool enabled) = 0;
    // The channel page: the same for a channel.
    virtual void ShowChannelPage(CIDevice* channel, bool enabled) = 0;
    // The dialog's tool buttons for the node selected now.
    virtual void UpdateButtons() = 0;
};

// The area dialog in add (0) or rename (1) mode; it checks the name and writes the AreaMng row.
struct AreaDialogRequest {
    int mode = 0;
    QString name;
    QString parentName;
    int parentId = 0;
    int areaId = 0;
};
struct AreaDialogResult {
    QString name;
    int areaId = 0;
};
// What the device web configuration dialog is given.
struct RemoteConfigRequest {
    QString address, userName, password;
    int httpPort = 0, devicePort = 0, vtduId = 0, extra = 0;
};

class TConfigTree;
struct ConfigTreeDialogs {
    // Empty result: cancelled.
    std::function<std::optional<AreaDialogResult>(const AreaDialogRequest&)> runAreaDialog;
    // The add-device dialog for an area; the new device's name after OK, empty result on cancel.
    std::function<std::optional<QString>(IConfigTreeOwner* owner, int areaId, const QString& areaName)> runAddDevice;
    // The LAN search, adding what it finds under the tree's selected area.
    std::function<void(TConfigTree* tree)> runLanSearch;
    std::function<void(const RemoteConfigRequest&)> runRemoteConfig;
};
ConfigTreeDialogs& GetConfigTreeDialogs();
void ResetConfigTreeDialogs();

class TConfigTree : public TBaseTree {
    Q_OBJECT
public:
    explicit TConfigTree(QWidget* parent = nullptr);

    void SetOwner(IConfigTreeOwner* owner) { m_owner = owner; }

    void ExpandAll(QTreeWidgetItem* item) override;
    void OnCommand(int commandId, CIDevice* object) override;
    bool InitTree() override;
    void OnClickItem(CIDevice* object) override;
    void OnDblClickItem(CIDevice* object) override;
    void OnRClickItem(CIDevice* object) override;
    // The copy hands no object back to the registry.
    void Clear() override;

    QTreeWidgetItem* InsertObjectItem(QTreeWidgetItem* parent, CIDevice* object);
    void AddArea(CIDevice* parentArea);
    void ModifyArea(CIDevice* area);
    void DeleteArea(CIDevice* area);
    void ManualAddDevice(CIDevice* ignored);
    void AutoSearchDevices();
    void DeleteDevice(CIDevice* device);
    // Stops what runs on the channels below a live-tree item (windows, streams, recordings),
    // takes them out of the tour groups and closes their alarm pop-ups.
    static void CheckNodeState(QTreeWidgetItem* liveItem);

    // The item that shows an object, null when none.
    QTreeWidgetItem* ItemOf(CIDevice* object) const;

protected:
    // Shows the menu and returns the chosen command (0 for none); tests answer it instead.
    virtual int TrackMenu(CMyMenu& menu, const QPoint& screenPos);

private:
    void ShowMenu(CIDevice* object);
    void Log(int eventText, const QString& tail = QString());
    void RemoveFromLiveTree(CIDevice* object);

    IConfigTreeOwner* m_owner = nullptr;
};
