/*
 * Connects the pages to the application through one process-wide set of replaceable functions,
 * each tested for being filled before it is called, and adds two helpers for event texts and tree
 * item names.
 */
#include "config/ConfigPageHooks.h"

#include "foundation/EventTextTable.h"
#include "platform/CodePage.h"
#include "trees/TBaseTree.h"

ConfigPageHooks& GetConfigPageHooks() {
    static ConfigPageHooks hooks;
    return hooks;
}

// Empties all hooks at once inside the same object, so references from GetConfigPageHooks stay
// valid.
void ResetConfigPageHooks() { GetConfigPageHooks() = ConfigPageHooks(); }

void ConfigPageNotify(int kind, const QString& text) {
    if (const auto& notify = GetConfigPageHooks().notify) notify(kind, text, QString());
}

bool ConfigPageIsInSchedule(int scheduleId) {
    const auto& test = GetConfigPageHooks().isInSchedule;
    return test && test(scheduleId);
}

void ConfigPageReloadGroups() {
    if (const auto& reload = GetConfigPageHooks().reloadGroups) reload();
}

QString ConfigPageEventText(int code) {
    std::string text;
    g_EventTextTable.GetText(code, text);
    return Utf8ToCString(text.c_str());
}

// Changes only the text in column 0; without an owner, tree, key or matching item nothing happens.
void RenameConfigTreeItem(IConfigPageOwner* owner, const char* treeKey, const QString& name) {
    TBaseTree* tree = owner ? owner->ConfigTree() : nullptr;
    if (!tree || !treeKey) return;
    if (QTreeWidgetItem* item = tree->FindItemByGuid(tree->invisibleRootItem(), treeKey)) item->setText(0, name);
}
