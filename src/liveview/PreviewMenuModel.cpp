/*
 * Builds a window's context menu as plain data from a snapshot of its state. An idle window gets
 * only the window items, one showing its main stream gets a short menu, and any other playing
 * window gets the full one, with tour items in tour mode. Items that need a link are greyed rather
 * than left out, so the order stays the same.
 */
#include "liveview/PreviewMenuModel.h"

#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewActionRules.h"

namespace {

PreviewMenuItem Item(int command, int textCode, bool grayed = false, bool checked = false) {
    PreviewMenuItem item;
    item.command = command;
    item.textCode = textCode;
    item.grayed = grayed;
    item.checked = checked;
    return item;
}

PreviewMenuItem Submenu(int textCode, std::vector<PreviewMenuItem> items) {
    PreviewMenuItem item;
    // The command stays 0, which is how a submenu is told from an item.
    item.textCode = textCode;
    item.submenu = std::move(items);
    return item;
}

// The title-bar switch and, in full-screen mode, the way out: the end of every menu.
void AppendWindowItems(const PreviewMenuFacts& facts, std::vector<PreviewMenuItem>& items) {
    items.push_back(Item(ID_MENU_TITLE_BARS, 10246, false, facts.titleBar));
    if (facts.fullScreen) items.push_back(Item(ID_MENU_EXIT_FULL_SCREEN, 10247));
}

void AppendTourItems(const PreviewMenuFacts& facts, std::vector<PreviewMenuItem>& items) {
    const TourMenuState& tour = facts.tour;
    // Paused greys the pause item and running greys the resume item, so exactly one of the two can
    // be chosen.
    items.push_back(Item(ID_MENU_TOUR_PAUSE, 10089, tour.paused));
    items.push_back(Item(ID_MENU_TOUR_RESUME, 10090, !tour.paused));
    std::vector<PreviewMenuItem> groups;
    // The command offset is the group's place in the list, not its ID; groups beyond the tenth are
    // not listed.
    for (int i = 0; i < int(tour.groups.size()) && i < kMaxTourMenuGroups; ++i) {
        const TourGroupEntry& group = tour.groups[i];
        PreviewMenuItem item = Item(ID_MENU_TOUR_GROUP_FIRST + i, 0);
        // The caption is the group's own name, hence the text code 0 above.
        item.text = group.name;
        const bool current = group.id == tour.currentGroupId;
        item.checked = current;
        // The current group is both checked and greyed. An empty group cannot be chosen, and a
        // paused tour greys them all.
        item.grayed = current || group.channelCount == 0 || tour.paused;
        groups.push_back(item);
    }
    items.push_back(Submenu(10641, std::move(groups)));
}

}  // namespace

// ui-text-ids: 10089, 10090, 10111, 10112, 10113, 10242, 10243, 10246, 10247, 10311, 10348, 10399, 10410, 10641, 11010, 11058, 11082
PreviewMenu BuildPreviewMenu(const PreviewMenuFacts& facts) {
    PreviewMenu menu;
    if (!facts.playing) {
        AppendWindowItems(facts, menu.items);
        return menu;
    }
    menu.itemHeight = 21;
    // Tested after playing and before the rest: this short menu has neither the title-bar switch
    // nor the close items.
    if (facts.mainStreamShown) {
        menu.items.push_back(Item(ID_MENU_CAPTURE, 10112));
        if (facts.fullScreen) menu.items.push_back(Item(ID_MENU_EXIT_FULL_SCREEN, 10247));
        return menu;
    }
    // One of the three is always marked, because any type other than 0 and 1 maps to the third.
    const int marked = StreamTypeCommand(facts.streamType);
    menu.items.push_back(Submenu(11082, {Item(ID_MENU_STREAM_MAIN, 10399, false, marked == ID_MENU_STREAM_MAIN),
                                         Item(ID_MENU_STREAM_SUB, 10410, false, marked == ID_MENU_STREAM_SUB),
                                         Item(ID_MENU_STREAM_THIRD, 11058, false, marked == ID_MENU_STREAM_THIRD)}));
    const bool down = !facts.linked;
    menu.items.push_back(Item(ID_MENU_CAPTURE, 10112, down));
    menu.items.push_back(Item(ID_MENU_RECORD, 10111, down, facts.recording));
    menu.items.push_back(Item(ID_MENU_BIT_RATE, 10348, down, facts.bitRate));
    // Talk has no button in the title strip: the menu is where an operator starts it, and
    // sound sits beside it.
    menu.items.push_back(Item(ID_MENU_SOUND, 10113, down, facts.sound));
    menu.items.push_back(Item(ID_MENU_TALK, 10242, down, facts.talk));
    menu.items.push_back(Item(ID_MENU_VIDEO_COLOUR, 11010, down));
    // Closing does not need a link, so these two stay enabled while the channel is down.
    menu.items.push_back(Item(ID_MENU_CLOSE, 10243));
    menu.items.push_back(Item(ID_MENU_CLOSE_ALL, 10311));
    if (facts.tourMode) AppendTourItems(facts, menu.items);
    AppendWindowItems(facts, menu.items);
    return menu;
}
