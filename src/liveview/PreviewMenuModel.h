#pragma once
// The context menu of a preview window as data: which items, in which order, greyed or checked,
// for the window's state. The window turns it into an owner-drawn menu.
#include "liveview/LiveViewHooks.h"

#include <QtCore/QString>
#include <vector>

struct PreviewMenuItem {
    int command = 0;   // 0 for a submenu
    int textCode = 0;  // UI text code; 0 when text holds the caption
    QString text;
    bool grayed = false;
    bool checked = false;
    std::vector<PreviewMenuItem> submenu;
};

struct PreviewMenuFacts {
    bool playing = false;
    bool mainStreamShown = false;
    bool fullScreen = false;
    bool titleBar = true;
    bool recording = false;
    bool bitRate = false;
    bool sound = false;
    bool talk = false;
    bool linked = false;  // the channel's link state is 1
    int streamType = 0;
    bool tourMode = false;
    TourMenuState tour;
};

struct PreviewMenu {
    int itemWidth = 223;
    int itemHeight = 20;
    std::vector<PreviewMenuItem> items;
};

constexpr int kPreviewSubmenuWidth = 150;
constexpr int kPreviewSubmenuHeight = 20;
constexpr int kMaxTourMenuGroups = 10;

PreviewMenu BuildPreviewMenu(const PreviewMenuFacts& facts);
