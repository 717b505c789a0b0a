#pragma once
// The speed the PTZ panel's speed list stands at, for every part that steers a camera without
// owning the panel (the alarm linkage, the pan-tilt overlay). The panel registers itself as the
// source; the speed is read at each command, so a change of the list takes effect at once.
#include <functional>

// The panel's selected index; until the panel registers itself, the index it selects at its
// start (1). Null restores that.
void SetPtzSpeedIndexSource(std::function<int()> source);
// (index + 1) x 10, as the panel sends it.
int PtzPanelSpeed();
