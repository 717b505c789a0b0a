#pragma once
// Drop-down lists filled from one UI text: the text split at every comma.
#include <QtCore/QString>

class QComboBox;

// Adds every comma-separated piece of the text in order, also an empty piece between two commas
// and the one after a closing comma (an empty text adds one empty entry).
void FillComboFromText(QComboBox* combo, const QString& text);
// The value of an entry: the integer its text begins with, 0 when it begins with no digit.
int ComboEntryValue(const QString& entry);
// Selects the first entry whose value equals `value`; no entry matching leaves no selection.
// Returns the index selected, -1 for none.
int SelectComboByValue(QComboBox* combo, int value);
