/*
 * Links the preview grid and the group tree to the frame's events, and gives the live view its
 * access to settings, user and recording. Building a PreviewGridEvents installs the live view and
 * configuration page hooks; after that its handlers forward to the global grid and tree dialogs.
 * Each handler tests the dialog pointer first, so calls made while a dialog does not exist have no
 * effect.
 */
#include "shell/frame/PreviewGridEvents.h"

#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/LiveViewHooks.h"
#include "shell/frame/ChannelViews.h"
#include "shell/frame/ConfigPageHookSetup.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/FrameNotice.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/dialogs/LoginSession.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/TreeHooks.h"

void InstallLiveViewHooks() {
    LiveViewHooks& hooks = GetLiveViewHooks();
    // The user is looked up at each call, so the rights follow whoever is logged in then.
    hooks.userRight = [] { return CurrentUser().userRight; };
    hooks.previewMode = [] { return App().m_previewMode; };
    hooks.setPreviewMode = [](int mode) { App().m_previewMode = mode; };
    hooks.captureFolder = [] { return App().m_sysConfig.Picture; };
    hooks.windowCountSetting = [] { return App().PreviewWndSpliter; };
    hooks.layoutVariantSetting = [] { return App().PreWndSpType; };
    hooks.saveLayoutSetting = [] { return App().m_sysConfig.PreviewWndSave != 0; };
    // The new count also raises m_saveAtExit, which the caption setting below does not do.
    hooks.rememberWindowCount = [](int count) {
        App().PreviewWndSpliter = count;
        App().m_saveAtExit = 1;
    };
    hooks.rememberShowCaption = [](int show) { App().ShowCaption = show; };
    hooks.notify = ShowFrameNotice;
    // The frame's recording switch is the one the device trees use.
    hooks.toggleChannelRecord = [](CIDevice* channel) {
        // The tree hook is fetched when called, not copied here, so it may be installed later or
        // replaced; while it is empty the request is dropped.
        if (const auto& toggle = GetTreeHooks().toggleChannelRecord) toggle(channel);
    };
    hooks.windowReleasedChannel = [](CIDevice* channel) {
        if (const auto& released = GetTreeHooks().windowReleasedChannel) released(channel);
    };
    hooks.mainStreamOnDbClick = [] { return App().m_sysConfig.MainStreamOnDbClick != 0; };
    hooks.showPicture = [] { return App().m_sysConfig.ShowPicture != 0; };
    hooks.popupPicture = [](const QString& path) { ProgramChannelViews(nullptr).PopupPicture(path); };
}

PreviewGridEvents::PreviewGridEvents() {
    InstallLiveViewHooks();
    InstallConfigPageHooks();
}

bool PreviewGridEvents::IsGridFullScreen() { return g_pVideoMngDlg && g_pVideoMngDlg->IsFullScreen(); }

void PreviewGridEvents::SetGridFullScreen(bool on) {
    if (g_pVideoMngDlg) g_pVideoMngDlg->SetFullScreen(on ? 1 : 0);
}

void PreviewGridEvents::StopPreviews(bool saveLayoutFirst) {
    if (!g_pVideoMngDlg) return;
    // The layout is saved while the previews still run, before StopAll can change what the windows
    // show.
    if (saveLayoutFirst) g_pVideoMngDlg->SaveLayout();
    g_pVideoMngDlg->StopAll();
}

void PreviewGridEvents::StopTour() {
    // The tour belongs to the group tree, so this works without a grid.
    if (g_pGroupTreeDlg) g_pGroupTreeDlg->PreviewStop();
}

void PreviewGridEvents::ShowToolbars(bool show) {
    if (g_pVideoMngDlg) g_pVideoMngDlg->ShowToolbars(show ? 1 : 0);
}
