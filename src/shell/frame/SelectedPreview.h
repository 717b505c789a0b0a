#pragma once
// The channel of the preview window the operator selected, which the joystick steers. The
// preview grid hands over how to find it when it is built; until then there is none.
#include <functional>

class CIDevice;

void SetSelectedPreviewChannelSource(std::function<CIDevice*()> source);
// Null when no window is selected, the selected window is empty, or no grid exists.
CIDevice* SelectedPreviewChannel();
