#pragma once
// Where the device-event and recording parts show what happened to a channel: its icon in the
// live device tree, the state of the preview window that shows it, the notification pop-up and
// the captured-picture window. The program's own views go to the real windows; tests put a
// recorder in their place.
#include <QtCore/QString>

#include <functional>

class CDlgInfo;
class CIDevice;

// Channel icon states (TVelTree::ChangeChIcon) and preview window states (CVideoPViewDlg::SetState).
enum ChannelViewState : int {
    VIEW_CONNECTING = 3,
    VIEW_RECONNECTING = 4,
    VIEW_CONNECTED = 5,
    VIEW_RECORDING = 6,
    VIEW_ALARM_RECORDING = 7,
    VIEW_LINK_FAILED = 9,  // window only
};

class ChannelViews {
public:
    virtual ~ChannelViews() = default;
    virtual void ChangeChIcon(CIDevice* channel, int state, int flag) = 0;
    // Only when the channel shows in a window of the grid.
    virtual void SetWindowState(CIDevice* channel, int state, int flag) = 0;
    virtual void ShowInfo(const QString& text) = 0;
    virtual void PopupPicture(const QString& path) = 0;
};

// The program's windows: the live device tree (g_pDeviceTree), the preview grid's window that
// shows the channel, the frame's notification window and a new picture window per picture.
class ProgramChannelViews : public ChannelViews {
public:
    explicit ProgramChannelViews(std::function<CDlgInfo*()> dlgInfo) : m_dlgInfo(std::move(dlgInfo)) {}
    void ChangeChIcon(CIDevice* channel, int state, int flag) override;
    void SetWindowState(CIDevice* channel, int state, int flag) override;
    void ShowInfo(const QString& text) override;
    void PopupPicture(const QString& path) override;

private:
    std::function<CDlgInfo*()> m_dlgInfo;
};
