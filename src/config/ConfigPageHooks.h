#pragma once
// What the device and channel pages ask of the application around them: the notification
// window, the week-schedule test of the main frame and the tour-group panel's reload. The pages
// are built below the application, so the application fills these hooks when its main frame is
// created; until then they do nothing (no notice, never in a schedule, nothing to reload), and
// tests replace them. The channel recording switch is the trees' (GetTreeHooks).
#include <QtCore/QString>
#include <functional>

class TBaseTree;

struct ConfigPageHooks {
    // The notification window (kind 0: an operation's result).
    std::function<void(int kind, const QString& text, const QString& extra)> notify;
    // Whether the current quarter hour is active in a week schedule.
    std::function<bool(int scheduleId)> isInSchedule;
    // The tour-group panel rebuilds its tree from the database (its entries carry channel
    // names). The frame points this at the panel.
    std::function<void()> reloadGroups;
};

ConfigPageHooks& GetConfigPageHooks();
void ResetConfigPageHooks();

// Shorthands; each does nothing (or answers false) when its hook is empty.
void ConfigPageNotify(int kind, const QString& text);
bool ConfigPageIsInSchedule(int scheduleId);
void ConfigPageReloadGroups();
// The event text of a code in the current language (empty when the table has none).
QString ConfigPageEventText(int code);

// The owning dialog of the pages (the device manager): its configuration tree, whose items are
// renamed after a save. Null tree: nothing to rename.
class IConfigPageOwner {
public:
    virtual ~IConfigPageOwner() = default;
    virtual TBaseTree* ConfigTree() = 0;
};

// Sets the text of the configuration tree's item whose object has the tree key.
void RenameConfigTreeItem(IConfigPageOwner* owner, const char* treeKey, const QString& name);
