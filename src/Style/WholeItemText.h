#pragma once
// Lists and trees whose rows hold names longer than the view is wide (a device found on the LAN is
// named after its address and port, and its channels after it): the row is cut in the middle, so
// its start and its end stay readable, and the whole text shows when the pointer rests on it.
class QAbstractItemView;

// Cuts the view's texts in the middle and shows a cut text whole as the pointer rests on it.
// A row that carries its own tooltip keeps it.
void ShowWholeItemTexts(QAbstractItemView& view);
