#pragma once
// The open list of a drop-down is as wide as the drop-down itself unless told otherwise, which
// cuts every entry longer than the closed box. These make it as wide as its longest entry.
class QApplication;
class QComboBox;

// The width the open list of `combo` needs to show each entry whole (never less than the combo
// itself, never more than its screen).
int ComboListWidth(const QComboBox& combo);

// Lets the open list of `combo` take that width.
void WidenComboList(QComboBox& combo);

// Widens the list of every drop-down of the application just before the operator opens it (by
// mouse or keyboard), so entries added since are measured too.
void WidenEveryComboList(QApplication& app);
