#pragma once
// The four floating alarm video windows and the operations that open and close them. An alarm
// whose plan asks for a video pop-up shows its channel live in the first free window; a channel
// already shown is not shown twice (its window comes forward), and with all four in use nothing
// more opens. The window's
// channel object takes a copy of the channel, stream included: when a grid window shows the
// channel its picture moves into the pop-up and goes back when the pop-up closes. A stream the
// pop-up had to open itself is stopped when it closes. UI thread only.
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CIDevice;
class CMapVideoDlg;
class QWidget;
class VideoSurface;

class AlarmVideoPopups {
public:
    static constexpr int kWindowCount = 4;
    static constexpr unsigned kLiveViewRight = 0x400;

    // The video area of a grid window that shows the channel with this tree key; null when none.
    using GridSurfaceFinder = std::function<VideoSurface*(const char* treeKey)>;

    explicit AlarmVideoPopups(QWidget* parent = nullptr);
    // Ends every pop-up still shown.
    ~AlarmVideoPopups();
    AlarmVideoPopups(const AlarmVideoPopups&) = delete;
    AlarmVideoPopups& operator=(const AlarmVideoPopups&) = delete;

    // flag 1 shows the channel in a free window, flag 0 ends the pop-up of that channel object
    // (a window's own). 0 when nothing could be done (an unlock dialog is open, or the user
    // lacks the live-view right), 1 otherwise.
    int AutoVideoPopup(CIDevice* channel, int flag);
    // The alarm's channel by its unique identifier; 0 when the registry does not know it.
    int linkageAutoVedioPopup(uint32_t uniqueId, const QString& alarmKind = QString());

    // Index of the first window not in use; -1 when all four are.
    int FreePopupSlot() const;
    // 1 and the index when a window in use shows the channel of the tree key; 0 otherwise.
    int FindAlarmPopup(const char* treeKey, int* index) const;
    // Closes window 0 to 3 as its close box does; other indexes do nothing.
    void CloseAlarmPopup(int index);

    CMapVideoDlg* Window(int index) const;
    void SetGridSurfaceFinder(GridSurfaceFinder finder);
    // The grid's video area showing the tree key, found through the trees' view of the grid.
    static VideoSurface* FindGridSurface(const char* treeKey);

private:
    bool MayUse() const;
    int Show(CIDevice* channel);
    static void BringForward(CMapVideoDlg& window);
    int Close(CIDevice* channel);
    // Takes the stream away from the window's channel: gives a borrowed stream back to the grid
    // window (or to no window), stops one the pop-up opened, and hides the window.
    void EndShowing(CMapVideoDlg& window);

    std::array<std::unique_ptr<CMapVideoDlg>, kWindowCount> m_windows;
    // Per window: whether its stream was opened by the pop-up itself (not borrowed from the grid).
    std::array<bool, kWindowCount> m_ownStream{};
    GridSurfaceFinder m_findGridSurface;
};
