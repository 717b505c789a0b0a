#pragma once
// What the configuration section of the right accordion does with a mouse position: the
// horizontal bands of its rows, which right each row asks for and what a click runs, and where
// the row labels stand. The hover bar sits where the operations section puts its own.
#include "shell/frame/MenuToolBands.h"

#include <QtCore/QRect>
#include <vector>

namespace SettingManager {

constexpr int kSectionNumber = 9;
constexpr int kNoRow = -1;  // the gaps between bands: the hover row stays, a click does nothing

// 0 the header, 1 to 5 the command rows, 6 an empty row that only highlights; kNoRow in the gaps
// (y 39 to 40, 148, 175 and below 202).
int RowAt(int y);

enum class Action { None, ToggleSection, DeviceManagement, TimeSchedules, AlarmPlans, BackupMenu, TourGroups };
Action ClickAction(int row);

// The user right a row's action needs (a bit of the user's rights); 0 when anyone may.
unsigned RequiredRight(Action action);

using Label = MenuTool::Label;
std::vector<Label> RowLabels();

// Where the backup menu opens, relative to the section's top-left corner.
constexpr int kMenuOffsetX = -100;
constexpr int kMenuOffsetY = 148;

}  // namespace SettingManager
