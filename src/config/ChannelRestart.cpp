#include "config/ChannelRestart.h"

#include "devices/CIDevice.h"
#include "trees/IVideoGrid.h"
#include "trees/TreeHooks.h"

void RestartChannelStream(CIDevice* channel) {
    if (!channel) return;
    IVideoGrid* grid = TreeVideoGrid();
    const int index = channel->GetPlayWndIndex();
    IPreviewWnd* window = (grid && index != -1) ? grid->GetWnd(index) : nullptr;
    if (window) {
        window->StopPlay();
        window->PlayChannel(channel);
    } else if (channel->IsConnected()) {
        channel->StopLiveView();
    }
    // The recording's own stream was opened with the old settings.
    if (const auto& restart = GetTreeHooks().restartChannelRecord) restart(channel);
}
