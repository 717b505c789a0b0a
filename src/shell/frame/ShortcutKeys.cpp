/*
 * Turns a key press into a command number. MatchShortKey converts the Qt key to a virtual-key
 * code, scans the key table for an entry with that code and the same modifiers, and looks up the
 * command by the entry's name. Zero means no result at both lookups.
 */
#include "shell/frame/ShortcutKeys.h"

#include "devices/TKeyBoard.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/TDlgBottomTool.h"

#include <map>

int VirtualKeyCode(int qtKey) {
    // Qt numbers these keys by their ASCII codes, as Windows does, so Key_A (0x41) passes
    // unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // Both systems number the function keys consecutively: F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    static const std::map<int, int> named = {
        {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},    {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
        {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20},  {Qt::Key_PageUp, 0x21},
        {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},    {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},   {Qt::Key_Insert, 0x2D},
        {Qt::Key_Delete, 0x2E},
    };
    const auto found = named.find(qtKey);
    return found == named.end() ? 0 : found->second;
}

int ShortKeyCommand(const std::string& name) {
    using namespace TopTool;
    static const std::map<std::string, int> commands = {
        {"FullScreen", ShortKey::kFullScreen},
        {"DeviceManage", kDeviceManagement},
        {"GroupManage", kGroupManagement},
        {"RecordManage", kRecordManagement},
        {"LocalPlayback", kLocalPlayback},
        {"Emap", kEmap},
        {"LocalConfig", kCmdBasicConfig},
        {"AdvancedConfig", kCmdAdvancedConfig},
        {"AlarmList", kCmdShowAlarmList},
        {"StopAlarm", kCmdStopAlarm},
        {"LockScreen", kLock},
        {"ChangePassword", kCmdChangePassword},
        {"Exit", ID_APP_EXIT},
        {"Help", ID_HELP_INDEX},
    };
    const auto found = commands.find(name);
    // kFullScreen is negative, so test the result against kNone, not for being positive.
    return found == commands.end() ? ShortKey::kNone : found->second;
}

int MatchShortKey(const TKeyBoard& keys, int qtKey, Qt::KeyboardModifiers modifiers) {
    const int code = VirtualKeyCode(qtKey);
    // Without this exit, a table entry with key 0 would match unmapped keys.
    if (code == 0) return ShortKey::kNone;
    // Only these three modifiers are compared; others, such as the keypad flag, do not prevent a
    // match.
    const int shift = modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0;
    const int ctrl = modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
    const int alt = modifiers.testFlag(Qt::AltModifier) ? 1 : 0;
    for (const auto& [name, key] : keys.Keys()) {
        if (key.key != code || key.shift != shift || key.ctrl != ctrl || key.alt != alt) continue;
        const int command = ShortKeyCommand(name);
        // An entry with an unknown name does not end the search, so a later one with the same keys
        // can still match.
        if (command != ShortKey::kNone) return command;
    }
    return ShortKey::kNone;
}
