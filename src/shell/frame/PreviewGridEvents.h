#pragma once
// The main frame's handler part for the preview grid: full screen, stopping the previews (saving
// the layout first when the frame closes in live-view mode) and the caption bars. It also hands
// the live view what it asks of the application (rights, settings, notification, recording).
#include "shell/frame/MainFrameEvents.h"

class PreviewGridEvents : public MainFrameEvents {
public:
    PreviewGridEvents();

    bool IsGridFullScreen() override;
    void SetGridFullScreen(bool on) override;
    void StopPreviews(bool saveLayoutFirst) override;
    // Closing in tour mode: the tour ends and no stream stays open.
    void StopTour() override;
    void ShowToolbars(bool show) override;
};

// Points the live view's hooks at the application object, the logged-in user and the frame.
void InstallLiveViewHooks();
