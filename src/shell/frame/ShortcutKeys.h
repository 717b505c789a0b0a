#pragma once
// What the "key" file's shortcuts do. Each shortcut names a command of the main window (the
// element's tag name) and a key by its Windows virtual-key code, so files written for the
// program on other systems keep working. A press inside the main window that matches a
// shortcut runs its command instead of reaching the focused control.
#include <QtCore/Qt>
#include <string>

class TKeyBoard;

namespace ShortKey {
// Commands that are not a top-bar command.
constexpr int kFullScreen = -1;
constexpr int kNone = 0;
}  // namespace ShortKey

// The Windows virtual-key code of a Qt key (letters, digits, F1..F24, the named keys a
// shortcut would use); 0 when it has none.
int VirtualKeyCode(int qtKey);

// The command a shortcut's name stands for: a top-bar button or menu command, the main
// window's exit, or ShortKey::kFullScreen; ShortKey::kNone for a name the program does not know.
int ShortKeyCommand(const std::string& name);

// The command of the table's shortcut that the press is (same key, exactly the same Shift,
// Ctrl and Alt); ShortKey::kNone when none matches.
int MatchShortKey(const TKeyBoard& keys, int qtKey, Qt::KeyboardModifiers modifiers);
