#pragma once
// The configuration section of the right accordion: under its 38-pixel header, rows that open the
// device management, the time schedules, the alarm-linkage plans and the tour groups, and a menu
// with the configuration backup and restore. It paints its own rows and hover bar.
#include "Style/CMyMenu.h"
#include "config/ConfigBackup.h"
#include "shell/frame/SettingManagerBands.h"

#include <QtWidgets/QWidget>
#include <functional>

// The windows the section opens, each owned by another part of the program, and its menu. Tests
// replace them so nothing modal blocks.
struct SettingManagerHooks {
    std::function<void()> runDeviceManagement;
    std::function<void()> runTimeSchedules;
    std::function<void()> runAlarmPlans;
    std::function<void()> runTourGroups;
    // Shows the backup menu at a screen point; returns the chosen command, 0 for none.
    std::function<int(const QPoint& screenPos, QWidget* owner)> trackBackupMenu;
    // The notification pop-up of the main frame.
    std::function<void(int kind, const QString& text, const QString& extra)> notify;
};

// The backup menu with its two items (the items live as long as the menu).
struct BackupMenu {
    explicit BackupMenu(QWidget* owner);
    CMyMenu menu;
    MenuItemData backup;
    MenuItemData restore;
};

SettingManagerHooks& GetSettingManagerHooks();
void ResetSettingManagerHooks();

class TSettingManagerDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBackupCommand = 32943;
    static constexpr int kRestoreCommand = 32944;

    explicit TSettingManagerDlg(QWidget* parent = nullptr);

    // Reads the heights from the skin's layout file.
    bool OnInitDialog();

    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool expanded) { m_bExpanded = expanded; }
    int ExpandedHeight() const { return m_expandedHeight; }
    int CollapsedHeight() const { return m_collapsedHeight; }
    int HoverRow() const { return m_hoverRow; }

    // The mouse, as the window system delivers it (client coordinates).
    void OnMouseMove(int y);
    void OnLButtonUp(int y);
    // The backup menu's commands.
    void OnCommand(int command);
    void OnBackupConfig();
    void OnRestoreConfig();

signals:
    // Asks the accordion to lay the sections out again (section number 9).
    void arrangeSections(int sectionNumber);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RunAction(SettingManager::Action action);
    // The notice that no backup was written and, when known, why.
    void TellBackupRefused(const configbackup::BackupRefusal& refusal);
    void ShowBackupMenu();

    bool m_bExpanded = false;
    int m_collapsedHeight = 0;
    int m_expandedHeight = 0;
    int m_hoverRow = 0;
    bool m_initialised = false;
    // A backup or restore is running (its thread works while the event loop turns): another
    // command waits for it to end rather than run beside it.
    bool m_archiveBusy = false;
};
