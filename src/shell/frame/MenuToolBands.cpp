/*
 * Holds the pixel geometry and click rules of the operations section as functions without state. A
 * mouse position becomes a row through RowAt, and ClickAction turns that row into an action.
 * RowLabels must follow the same playback switch rule as ClickAction, or a label would stand over
 * another row's action.
 */
#include "shell/frame/MenuToolBands.h"

#include "foundation/IniFile.h"

#include <iterator>

namespace MenuTool {

int RowAt(int y) {
    if (y <= 38) return 0;
    if (y >= 41 && y <= 67) return 1;
    if (y >= 68 && y <= 93) return 2;
    if (y >= 94 && y <= 120) return 3;
    if (y >= 121 && y <= 147) return 4;  // hover only: no label stands there
    return kNoRow;
}

Action ClickAction(int row, int playbackSwitch) {
    switch (row) {
    case 0: return Action::ToggleSection;
    case 1: return Action::LogQuery;
    // Without the playback row, About moves up from row 3 to row 2.
    case 2:
        if (playbackSwitch == 0) return Action::About;
        return playbackSwitch == 2 ? Action::RemotePlayback : Action::None;
    case 3: return playbackSwitch != 0 ? Action::About : Action::None;
    default: return Action::None;
    }
}

// ui-text-ids: 10999 11210 10002
std::vector<Label> RowLabels(int playbackSwitch) {
    std::vector<Label> labels{{10999, QRect(QPoint(52, 42), QPoint(211, 67))}};
    int top = 70;
    if (playbackSwitch != 0) {
        labels.push_back({11210, QRect(QPoint(52, top), QPoint(211, top + 25))});
        top = 98;
    }
    labels.push_back({10002, QRect(QPoint(52, top), QPoint(211, top + 25))});
    return labels;
}

QRect HoverBarRect(int row, int sectionWidth) {
    // Rows are 27 pixels apart: row 2 gives top 67 and bottom 92, both included, and a width of
    // 200 ends the bar at x 199.
    const int top = 27 * row + 13;
    return QRect(QPoint(4, top), QPoint(sectionWidth - 1, top + 25));
}

int PlaybackLanguageId(int languageIndex) {
    static constexpr int kIds[] = {2052, 1033, 1049, 1045, 1036, 1041, 1034, 2070,
                                   1040, 1055, 1026, 1031, 1042, 1037, 1065};
    if (languageIndex < 0 || languageIndex >= int(std::size(kIds))) return 1033;
    return kIds[languageIndex];
}

int LayoutHeight(const QString& value) {
    int height = 0;
    CIniFile::GetFieldInt(value, 1, height);
    return height;
}

}  // namespace MenuTool
