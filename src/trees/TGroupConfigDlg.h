#pragma once
// The modal dialog in which the operator decides which channels belong to each tour group and in
// which order: a copy of the live tree on the left, the groups with their channels on the right.
// Every edit is written to the database first (one transaction each) and only then told to the
// tour-group panel and shown; a refused write leaves the panel, the tour and both trees as they
// were. It creates and deletes no group.
#include "Style/TBaseDialog.h"
#include "platform/Messages.h"
#include "trees/TourGroup.h"

#include <QtGui/QIcon>

class CColorStatic;
class CIDevice;
class CMyMenu;
class CPngButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDragTreeCtrl;

namespace GroupConfig {
constexpr int kAdd = 1083;
constexpr int kRemove = 1086;
constexpr int kUp = 1098;
constexpr int kDown = 1095;
constexpr int kGroupTree = 16042;
constexpr int kDeviceTree = 16033;
constexpr int kCmdModifyGroup = 32928;
constexpr int kCmdEmptyGroup = 32927;
constexpr int kCmdRemoveChannel = 32929;
constexpr int kMaxChannels = 64;
constexpr int kFirstDropGroup = 1;
constexpr int kLastDropGroup = 10;
}  // namespace GroupConfig

class TGroupConfigDlg : public TBaseDialog, public MessageTarget {
    Q_OBJECT
public:
    explicit TGroupConfigDlg(QWidget* parent = nullptr);
    ~TGroupConfigDlg() override;

    // Rebuilds both trees (done each time the dialog is shown).
    void RebuildTrees();

    QTreeWidget* GroupTree() const;
    TDragTreeCtrl* DeviceTree() const { return m_deviceTree; }
    QPushButton* Button(int id) const;
    QTreeWidgetItem* CurrentGroupItem() const { return m_currentGroupItem; }

    // What the operator does, as the handlers receive it.
    void OnGroupTreeClick(QTreeWidgetItem* item);
    void OnDeviceTreeClick(QTreeWidgetItem* item);
    void OnGroupTreeRClick(QTreeWidgetItem* item, const QPoint& screenPos);
    void OnAdd();
    void OnRemove();
    void OnUp();
    void OnDown();
    void OnCommand(int commandId);
    // A device-tree item dropped outside the device tree; the pointer gives the group item.
    LPARAM OnItemDropped(QTreeWidgetItem* dragged);
    LPARAM OnMessage(const MsgEvent& msg) override;

    // Item kinds of the group tree, told apart by image.
    bool IsGroupItem(QTreeWidgetItem* item) const;
    static CIDevice* DeviceItemObject(const QTreeWidgetItem* item);

protected:
    virtual int TrackMenu(CMyMenu& menu, const QPoint& screenPos);
    virtual QPoint PointerScreenPos() const;

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RebuildDeviceTree();
    void RebuildGroupTree();
    // Steps 3 to 8 of an add: checks, then the rows, then the panel and the item.
    void AddChannelToGroup(QTreeWidgetItem* groupItem, CIDevice* channel);
    void RemoveChannelItem(QTreeWidgetItem* item);
    void EmptyGroup(QTreeWidgetItem* groupItem);
    // Moves a channel item one place up; false when nothing moved.
    bool MoveUp(QTreeWidgetItem* item);
    void ModifyGroup(QTreeWidgetItem* groupItem);
    void EnableMoveButtons(QTreeWidgetItem* item);
    void Select(QTreeWidgetItem* item);
    QTreeWidgetItem* AppendChannelItem(QTreeWidgetItem* groupItem, const QString& text, int channelId);
    void ShowMessage(int textId);
    int UserId() const;

    TDragTreeCtrl* m_deviceTree = nullptr;
    QTreeWidget* m_groupTree = nullptr;
    CColorStatic* m_label = nullptr;
    CColorStatic* m_title = nullptr;
    CPngButton* m_close = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QTreeWidgetItem* m_currentGroupItem = nullptr;
    QTreeWidgetItem* m_currentDeviceItem = nullptr;
    QIcon m_groupIcon, m_selectedGroupIcon, m_channelIcon;
    std::vector<QIcon> m_deviceIcons;
};
