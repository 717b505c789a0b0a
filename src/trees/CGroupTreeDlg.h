#pragma once
// The tour-group section of the right accordion: a 38-pixel header and a tree of every tour group
// with the logged-in user's channels below it. The panel owns the loaded groups and runs the tour
// (the tour list, timer 109 every 50 ms): while the grid is in tour mode each group that takes
// part is shown for its dwell, group after group. The configuration dialogs keep the loaded groups
// in step with their database edits through the entry points; everyone reaches the panel through
// g_pGroupTreeDlg, on the user-interface thread.
#include "platform/Messages.h"
#include "trees/TDragTreeCtrl.h"
#include "trees/TSchemeCycle.h"

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <map>

class CIDevice;
class CMyMenu;
class TAddGroupDlg;

namespace GroupMenu {
constexpr int kOpenGroup = 32947;
constexpr int kGroupProperties = 32948;
constexpr int kSwitchTourGroup = 32949;
constexpr int kCloseGroup = 32991;
}  // namespace GroupMenu

class CGroupTreeDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kSectionNumber = 5;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kExpandedHeight = 500;
    static constexpr int kTreeControlId = 1222;
    static constexpr int kCycleTimer = 109;
    static constexpr int kCyclePeriodMs = 50;
    // Image indexes.
    static constexpr int kShownImage = 0;
    static constexpr int kNormalImage = 1;
    static constexpr int kChannelImage = 2;

    using Clock = std::function<uint32_t()>;

    explicit CGroupTreeDlg(QWidget* parent = nullptr);
    ~CGroupTreeDlg() override;

    // Builds the tree once. True always, as dialog initialisation does.
    bool OnInitDialog();
    // The millisecond clock of the tour (the process's monotonic clock unless a test sets one).
    void SetClock(Clock clock);
    uint32_t Now() const;

    TDragTreeCtrl& Tree() { return m_tree; }
    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool expanded) { m_bExpanded = expanded; }
    static QRect TreeRect(const QRect& client);

    // Rebuilding and the entry points of the configuration dialogs.
    bool ReloadGroups();
    bool GetGroup(int groupId, DEV_GROUP& out) const;
    bool GetGroupChannel(int groupId, int channelId, _tagGROUPCH& out) const;
    bool UpdateGroupInfo(int groupId, const QString& name, int delay, int circle, int layout);
    bool AddGroupChannel(QTreeWidgetItem* groupItem, int groupId, _tagGROUPCH channel);
    bool RemoveGroupChannel(QTreeWidgetItem* channelItem, int groupId, int channelId);
    bool ClearGroupChannels(int groupId);
    // Re-reads a group's channels in their stored order; a group of the tour stays in it.
    void ReloadGroupChannels(int groupId);
    bool IsChannelInGroups(int channelId) const;
    void RemoveChannelFromAllGroups(int channelId);
    const std::map<int, DEV_GROUP>& Groups() const { return m_groups; }

    // The tour.
    bool StartCycle();
    void DoCycle();
    void StartScheme(const DEV_GROUP& group, int firstWindow);
    void ChangeScheme(const DEV_GROUP& group);
    void StopScheme(const DEV_GROUP& group);
    bool PreviewStop();
    void TogglePause();
    bool SelectNextGroup(int groupId);
    void SwitchToGroup(int groupId);
    int GetCurrentGroupId();
    int GetGroupCount();
    bool IsPaused() const { return m_paused; }
    bool IsTourRunning() const { return m_tourRunning; }
    bool HasCycleTimer() const { return m_timerId != 0; }
    TSchemeCycle& Cycle() { return m_cycle; }

    // The context menu of the item under a point of the tree's viewport, and its commands.
    void OnRClickTree(const QPoint& viewportPos);
    void OnCommand(int commandId);
    // A group item dragged out of the tree (WM_TREE_ITEM_DROPPED); only group items start a drag.
    LPARAM QueryDrayInWnd(QTreeWidgetItem* item);
    LPARAM OnMessage(const MsgEvent& msg) override;

signals:
    void arrangeSections(int sectionNumber);

protected:
    // Shows the menu and returns the chosen command, 0 for none; tests answer it instead.
    virtual int TrackMenu(CMyMenu& menu, const QPoint& screenPos);
    // Where the pointer is when a drop is handled.
    virtual QPoint PointerScreenPos() const;

    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DEV_GROUP* FindGroup(int groupId);
    DEV_GROUP* GroupOfItem(QTreeWidgetItem* item);
    bool IsGroupItem(const QTreeWidgetItem* item) const;
    bool OwnsItem(QTreeWidgetItem* item) const;
    QTreeWidgetItem* InsertGroupItem(const DEV_GROUP& group);
    QTreeWidgetItem* InsertChannelItem(QTreeWidgetItem* groupItem, const _tagGROUPCH& channel);
    void SetGroupImage(int groupId, int image);
    void SetEveryGroupImage(int image);
    // The tour list lost its last group: the timer ends, the grid is left as it is.
    void StopTourWhenEmpty();
    void KillCycleTimer();
    void OpenGroupAt(QTreeWidgetItem* item, int windowIndex);
    void ShowGroupProperties(const DEV_GROUP& group);
    int UserId() const;

    TDragTreeCtrl m_tree;
    QTreeWidgetItem* m_rClickItem = nullptr;
    int m_paused = 0;
    int m_tourRunning = 0;
    int m_timerId = 0;
    bool m_bExpanded = false;
    TSchemeCycle m_cycle;
    QIcon m_images[3];
    std::map<int, DEV_GROUP> m_groups;
    Clock m_clock;
    bool m_initialised = false;
};
