#pragma once
// What the preview grid and its windows ask of the application around them: the logged-in
// user's rights, the local settings they read and write, the notification window, the main
// frame's recording switch and the tour. The live view is built below the application, so the
// application fills these hooks when its main frame is created; until then they answer as for a
// user without rights, with the default settings, and tests replace them.
#include <QtCore/QString>
#include <functional>
#include <vector>

class CIDevice;
class QDialog;

constexpr unsigned kLiveViewRight = 0x400;

// One group of the running tour as the window menu lists it.
struct TourGroupEntry {
    int id = 0;
    QString name;
    int channelCount = 0;
};

struct TourMenuState {
    bool paused = false;
    int currentGroupId = 0;
    std::vector<TourGroupEntry> groups;  // in tour order
};

struct LiveViewHooks {
    std::function<unsigned()> userRight;
    std::function<int()> previewMode;            // 1 live view, 2 tour
    std::function<QString()> captureFolder;      // the snapshot folder of the local settings
    std::function<int()> windowCountSetting;     // PreviewWndSpliter
    std::function<int()> layoutVariantSetting;   // PreWndSpType
    std::function<bool()> saveLayoutSetting;     // PreviewWndSave
    // The grid's window count after a save; the application writes its settings at exit.
    std::function<void(int count)> rememberWindowCount;
    std::function<void(int show)> rememberShowCaption;
    // The notification window (kind 0: an operation's result).
    std::function<void(int kind, const QString& text, const QString& extra)> notify;
    // The main frame's switch of a channel's local recording (stops it when it records).
    std::function<void(CIDevice* channel)> toggleChannelRecord;
    // The window let the channel go: the main frame ends a recording started by hand, never the
    // schedule's.
    std::function<void(CIDevice* channel)> windowReleasedChannel;
    // The application's preview mode, written by the preview tool bar.
    std::function<void(int mode)> setPreviewMode;
    // The tour panel: its state for the menu and a jump to the group of position 1..10 of its
    // group map. By default they reach g_pGroupTreeDlg.
    std::function<TourMenuState()> tourState;
    std::function<void(int position)> switchTourGroup;
    // MainStreamOnDbClick: a double click opens the channel's main stream.
    std::function<bool()> mainStreamOnDbClick;
    // ShowPicture: a written picture pops up in the main frame's picture window.
    std::function<bool()> showPicture;
    std::function<void(const QString& path)> popupPicture;
    // Runs a modal dialog of the live view (the video colour dialog); exec() when empty.
    std::function<void(QDialog& dialog)> runModalDialog;
};

LiveViewHooks& GetLiveViewHooks();
void ResetLiveViewHooks();

// Shorthands over the hooks; each answers its default when the hook is empty.
bool LiveViewUserHasRight(unsigned right);
int LiveViewPreviewMode();
void LiveViewSetPreviewMode(int mode);
// The snapshot folder; the program folder's "Capture" when the setting is empty.
QString LiveViewCaptureFolder();
void LiveViewNotify(int kind, const QString& text, const QString& extra = QString());
bool LiveViewMainStreamOnDbClick();
bool LiveViewShowPicture();
void LiveViewPopupPicture(const QString& path);
// The event text of a code in the current language (empty when the table has none).
QString LiveViewEventText(int code);
