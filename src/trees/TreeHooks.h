#pragma once
// What the device trees ask of the application around them: who is logged in, whether the grid
// runs live view or a tour, and the main frame's recording switch. The trees are built below the
// application, so the application fills these hooks at start-up; until then they answer as for a
// user with no rights in live view, and tests replace them.
#include <QtCore/QString>
#include <functional>

class CIDevice;

struct TreeUser {
    int userId = -1;
    int userLevel = 0;     // 1 sees and edits the whole installation
    unsigned userRight = 0;
};

constexpr unsigned USER_RIGHT_LIVE_VIEW = 0x400;
constexpr int PREVIEW_MODE_LIVE = 1;
constexpr int PREVIEW_MODE_TOUR = 2;

struct TreeHooks {
    std::function<TreeUser()> loggedInUser;
    std::function<int()> previewMode;
    // The main frame's switch of a channel's local recording (stops it when it records).
    std::function<void(CIDevice* channel)> toggleChannelRecord;
    // Stops the channel's local recording when it records; never starts one.
    std::function<void(CIDevice* channel)> stopChannelRecord;
    // The channel is being deleted: each of its recordings (the plan's or the button's, and an
    // alarm recording) ends now, with its end row, while the channel can still be named.
    std::function<void(CIDevice* channel)> endChannelRecordings;
    // The channel's settings changed (or its link must be made anew): every open stream of the
    // channel opens again with the settings as saved now, for all its holders; a running
    // recording ends its file and goes on in a new one on the new stream.
    std::function<void(CIDevice* channel)> restartChannelStreams;
    // A window let the channel go: a recording started by hand ends, the schedule's goes on.
    std::function<void(CIDevice* channel)> windowReleasedChannel;
    // The notification window (kind 0: an operation's result).
    std::function<void(int kind, const QString& text)> notify;
    // Closes the main frame's alarm video pop-ups that show the channel.
    std::function<void(CIDevice* channel)> closeAlarmPopupsOf;
};

TreeHooks& GetTreeHooks();
void ResetTreeHooks();

// Shorthands over the hooks.
TreeUser TreeLoggedInUser();
int TreePreviewMode();
bool TreeUserHasRight(unsigned right);
void TreeNotify(int kind, const QString& text);
