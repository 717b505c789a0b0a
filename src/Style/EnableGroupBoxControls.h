#pragma once
// Enables or disables every control that lies inside a group box: the group box's siblings
// whose rectangles lie wholly within its own (edges may touch), and the group box itself.
class QWidget;

// The number of windows changed; 0 when groupBox is not a group box, has no parent or the parent
// has no children.
int EnableGroupBoxControls(QWidget* groupBox, bool enable);
