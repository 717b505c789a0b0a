#include "config/ChannelRestart.h"

#include "devices/CIDevice.h"
#include "trees/IVideoGrid.h"
#include "trees/TreeHooks.h"

void RestartChannelStream(CIDevice* channel) {
    if (!channel) return;
    // The windows keep the channel: they show the new stream, and a recording started by hand
    // is not ended by a window letting go.
    GetTreeHooks().restartChannelStreams(channel);
    IVideoGrid* grid = TreeVideoGrid();
    const int index = channel->GetPlayWndIndex();
    if (IPreviewWnd* window = (grid && index != -1) ? grid->GetWnd(index) : nullptr) window->UpdateTitle();
}
