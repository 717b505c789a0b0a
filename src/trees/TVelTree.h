#pragma once
// The live device tree: areas, devices and channels read from the configuration database into
// device objects (registered in the device registry), as much of the installation as the
// logged-in user may see. A double click or a drag onto the preview grid starts live video;
// the context menu arms devices; the main frame and the configuration dialogs keep it in step.
#include "trees/TBaseTree.h"

#include <QtCore/QHash>
#include <vector>

class CMyMenu;
struct DeviceRecord;

struct AssignmentEntry {
    int userId = 0;
    int devType = 0;
    int devId = 0;
    int parentId = 0;
};

class TVelTree : public TBaseTree {
    Q_OBJECT
public:
    explicit TVelTree(QWidget* parent = nullptr);
    ~TVelTree() override;

    void ExpandAll(QTreeWidgetItem* item) override;
    void OnCommand(int commandId, CIDevice* object) override;
    bool InitTree() override;
    void OnClickItem(CIDevice* object) override;
    void OnDblClickItem(CIDevice* object) override;
    void OnRClickItem(CIDevice* object) override;
    virtual bool Reload();

    // Loading.
    void LoadAreas(QTreeWidgetItem* parentItem, int parentAreaId);
    struct AreaLevel {
        QTreeWidgetItem* item;
        int areaId;
    };
    // The area rows by their parent's AreaID, each list in AreaID order.
    using AreasByParent = QHash<int, std::vector<DeviceRecord>>;
    void LoadAreaLevel(const std::vector<DeviceRecord>& level, QTreeWidgetItem* parentItem, int parentAreaId,
                       std::vector<QTreeWidgetItem*>* detached, std::vector<AreaLevel>& children);
    void LoadDevices(QTreeWidgetItem* areaItem, int areaId);
    void LoadChannels(QTreeWidgetItem* deviceItem, int devId, int areaId, CIDevice* device);
    void LoadAssignments();
    bool IsAreaAssigned(int areaId) const;
    bool IsDeviceAssigned(int devId) const;

    // Nodes added after loading (add-device dialog, LAN search).
    CIDevice* InsertDev(QTreeWidgetItem* parentItem, int kind, const DeviceRecord& record);
    CIDevice* InsertAvChannel(CIDevice* device, const DeviceRecord& record);

    // Context-menu commands.
    void OnPlayChannel(CIDevice* channel);
    void OnStopChannel(CIDevice* channel);
    void ArmDevice(CIDevice* device);
    void DisarmDevice(CIDevice* device);
    void SetDefenceTree(QTreeWidgetItem* item, int flag);
    void ArmArea(CIDevice* area);
    void DisarmArea(CIDevice* area);
    void ExpandObject(CIDevice* object);

    // State updates from the main frame, the preview windows and the tour.
    void ChangeChIcon(CIDevice* object, int state, int flag);
    void UpdateCameraState(CIDevice* object, int code);

    // Updates after the configuration dialogs saved.
    CIDevice* UpdateChannel(CIDevice* channel);
    bool UpdateDevice(CIDevice* device);
    bool ChangeDeviceVtdu(int devId, int vtduId);
    CIDevice* SetChannelRecSchedule(int channelId, int recScheduleId);
    CIDevice* ApplyChannelRecSchedule(CIDevice* channel, int recScheduleId);

    const std::vector<AssignmentEntry>& AssignedAreas() const { return m_assignedAreas; }
    const std::vector<AssignmentEntry>& AssignedDevices() const { return m_assignedDevices; }

protected:
    // Shows the menu at a screen point and returns the chosen command, 0 for none. Tests
    // answer it without a screen.
    virtual int TrackMenu(CMyMenu& menu, const QPoint& screenPos);

private:
    // Writes the armed flag of one device; the object changes only after the row did.
    bool WriteDefence(CIDevice* device, int armed);
    void ArmAreaCommand(int armed);
    void ReadChannelPins();
    bool LoadDeviceRows(QTreeWidgetItem* areaItem, int areaId);

    bool m_userSeesAll = true;
    std::vector<AssignmentEntry> m_assignedAreas;
    std::vector<AssignmentEntry> m_assignedDevices;
    // ChannelID -> lowest PinID of MapPinMng, read once per load.
    QHash<int, int> m_channelPins;
};
