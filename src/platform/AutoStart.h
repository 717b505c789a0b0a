#pragma once
// Starting the program at log-in through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/QuillmoraVOV.desktop, ~/.config when the variable is unset).
#include <QtCore/QString>

QString AutoStartEntryPath();

// Writes the entry that starts the given program; false when the file cannot be written.
bool WriteAutoStartEntry(const QString& programPath);

// True when no entry remains afterwards (removed, or there was none).
bool RemoveAutoStartEntry();

bool HasAutoStartEntry();
