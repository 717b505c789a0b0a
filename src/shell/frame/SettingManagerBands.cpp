/*
 * Fixed lookup tables take a click from its y to a row, from the row to an action and from the
 * action to the right it needs.
 */
#include "shell/frame/SettingManagerBands.h"

namespace SettingManager {

int RowAt(int y) {
    if (y <= 38) return 0;
    struct Band {
        int top, bottom, row;
    };
    // Both ends belong to the band, and the heights and gaps are uneven, so a division cannot
    // replace the table: y 100 gives row 3, y 148 none.
    static constexpr Band kBands[] = {{41, 67, 1}, {68, 93, 2}, {94, 120, 3}, {121, 147, 4}, {149, 174, 5}, {176, 202, 6}};
    for (const Band& band : kBands)
        if (y >= band.top && y <= band.bottom) return band.row;
    return kNoRow;
}

Action ClickAction(int row) {
    switch (row) {
    case 0: return Action::ToggleSection;
    case 1: return Action::DeviceManagement;
    case 2: return Action::TimeSchedules;
    case 3: return Action::AlarmPlans;
    case 4: return Action::BackupMenu;
    case 5: return Action::TourGroups;
    default: return Action::None;
    }
}

unsigned RequiredRight(Action action) {
    switch (action) {
    case Action::DeviceManagement: return 0x01;
    case Action::TimeSchedules: return 0x02;
    case Action::AlarmPlans: return 0x04;
    case Action::BackupMenu: return 0x20;
    default: return 0;
    }
}

// ui-text-ids: 10992 10993 10994 10997 10764
std::vector<Label> RowLabels() {
    static constexpr int kTexts[] = {10992, 10993, 10994, 10997, 10764};
    std::vector<Label> labels;
    int top = 42;
    for (int text : kTexts) {
        // A QRect built from two corners includes both, so each label is 160 by 26 pixels; the
        // tops run 42, 70, 98, 126, 154.
        labels.push_back({text, QRect(QPoint(52, top), QPoint(211, top + 25))});
        top += 28;
    }
    return labels;
}

}  // namespace SettingManager
