#pragma once
// The four floating alarm video windows and the operations that open and close them. An alarm
// whose plan asks for a video pop-up shows its channel live in the first free window; a channel
// already shown is not shown twice (its window comes forward), and with all four in use nothing
// more opens. The window holds the channel's stream through the channel, as a grid window does:
// both show the same stream, opened for the first of its holders and closed after the last, so
// closing the pop-up leaves the grid window and the recording as they were. UI thread only.
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <memory>

class CIDevice;
class CMapVideoDlg;
class QWidget;

class AlarmVideoPopups {
public:
    static constexpr int kWindowCount = 4;
    static constexpr unsigned kLiveViewRight = 0x400;

    explicit AlarmVideoPopups(QWidget* parent = nullptr);
    // Ends every pop-up still shown.
    ~AlarmVideoPopups();
    AlarmVideoPopups(const AlarmVideoPopups&) = delete;
    AlarmVideoPopups& operator=(const AlarmVideoPopups&) = delete;

    // flag 1 shows the channel in a free window, flag 0 ends the pop-up of that channel. 0 when
    // nothing could be done (an unlock dialog is open, or the user lacks the live-view right), 1
    // otherwise.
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

private:
    bool MayUse() const;
    int Show(CIDevice* channel);
    static void BringForward(CMapVideoDlg& window);
    int Close(CIDevice* channel);
    // The window lets the channel's stream go and hides.
    void EndShowing(CMapVideoDlg& window);

    std::array<std::unique_ptr<CMapVideoDlg>, kWindowCount> m_windows;
};
