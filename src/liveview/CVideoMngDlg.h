#pragma once
// The video area of the main view: 64 preview windows created once and kept for the grid's
// whole life, of which the first N are laid out in the rectangles of an N-window layout. It keeps
// one selected window (framed), can show one window alone, can move into a frameless full-screen
// window, routes play requests and tree drops to the right window (a channel shows in at most one
// window), swaps two windows after a drag, keeps one sound owner and one talk owner, and saves and
// replays the playing windows through the table WndMng.
//
// The main view owns the grid, calls SetGlobalVideoMng(grid) and SetTreeVideoGrid(grid), hands it
// the messages the frame posts to the view (WM_RESTORE_LAYOUT, WM_CHANGE_LAYOUT) and places it
// with setGeometry (not through a QLayout: full-screen mode takes the grid out of the view and
// puts it back at the rectangle it had). Everything runs on the user-interface thread.
#include "liveview/CVideoPViewDlg.h"
#include "platform/Messages.h"
#include "trees/IVideoGrid.h"

#include <QtCore/QRect>
#include <QtWidgets/QWidget>
#include <map>
#include <memory>

class CFullScreenDlg;
class CIDevice;

constexpr int kPreviewWindowCount = 64;

class CVideoMngDlg : public QWidget, public IVideoGrid, public MessageTarget {
    Q_OBJECT
public:
    explicit CVideoMngDlg(QWidget* parent = nullptr);
    ~CVideoMngDlg() override;

    // The window of an index 0..63; null for any other index.
    CVideoPViewDlg* GetWnd(int index) override;
    // The window that shows the channel, null when none does.
    CVideoPViewDlg* WndOfChannel(CIDevice* channel);

    // Switches to a layout of `count` windows (1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64) and
    // the variant (0, or 1 for the other form of 13); the selection goes back to window 0. The same
    // count and variant only repaint.
    void ChangeLayout(int count, int variant) override;
    int WindowCount() const { return m_count; }
    int LayoutVariant() const { return m_variant; }

    void SelectWnd(int index) override;
    int SelectedIndex() const { return m_selected; }
    // Index of the window under a screen point; -1 on the margins between windows and outside.
    int HitTest(const QPoint& screenPos) override;
    QWidget* GridWindow() override { return this; }

    // Plays a channel in the selected window; a second request for the channel that plays in the
    // selected window stops it, and a channel that plays elsewhere moves without reconnecting.
    int PlayInSelectedWindow(CIDevice* channel);
    // A channel dropped on window `index`: selects it, then as PlayInSelectedWindow.
    int OnDropItem(CIDevice* channel, int index);
    // Plays the channel with that ChannelID in window `index`; 1 when the window started.
    int PlayChannelInWindow(int channelId, int index);
    // Exchanges two windows (a drag from `source` released over `target`).
    void SwapWindows(int source, int target);
    void StopAll() override;

    // Title bars of all 64 windows; the value is kept as the ShowCaption setting.
    void ShowToolbars(int show);
    void SetFullScreen(int on);
    int IsFullScreen() const { return m_fullScreen; }
    // One window over the whole grid (the window side calls this from ToggleSingleWindow).
    int ShowSingle(CVideoPViewDlg* window, int on);
    int IsSingleWindow() const { return m_single; }

    // The playing windows into WndMng (always emptied first), and back.
    void SaveLayout();
    void LoadLayout();

    // Sound and talk: `wasOn` is the posting window's flag before the toggle.
    LPARAM OnToggleTalk(WPARAM wasOn, LPARAM index);
    LPARAM OnToggleSound(WPARAM wasOn, LPARAM index);
    int SoundOwner() const { return m_soundOwner; }
    int TalkOwner() const { return m_talkOwner; }

    // WM_PLAY_IN_SELECTED_WINDOW, WM_TREE_ITEM_DROPPED, WM_TOGGLE_TALK, WM_TOGGLE_SOUND,
    // WM_RESTORE_LAYOUT.
    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void ApplyLayout(bool keepSelection);
    void FollowOwnerIndex(int& owner, int flag, CVideoPViewDlg* window);
    QRect SingleRect() const;
    void InvalidateFrame(const QRect& rect);
    void SetSelectedWindow(int index);
    void LeaveFullScreenByEscape();

    std::map<int, CVideoPViewDlg*> m_windows;  // the 64 windows by index; owned (Qt children)
    int m_count = 0;    // 0 until the first layout takes the setting
    int m_variant = 0;
    int m_selected = 0;
    int m_single = 0;
    int m_fullScreen = 0;
    std::unique_ptr<CFullScreenDlg> m_fullScreenDlg;
    QWidget* m_normalParent = nullptr;
    QRect m_normalRect;
    int m_talkFlag = 0;
    int m_talkOwner = -1;
    int m_soundFlag = 0;
    int m_soundOwner = -1;
};

// The selected preview window, kept in step with the grid's selected index; null before the
// grid exists.
void SetSelectedPreviewWnd(CVideoPViewDlg* window);
CVideoPViewDlg* GetSelectedPreviewWnd();

// The main frame's road from a device event to the window that shows the channel: state 3
// connecting, 4 reconnecting, 5 with 1 linked, 6 with 1/0 recording on/off, 9 link failed (see
// CVideoPViewDlg::SetState). Nothing happens when no window of the grid shows the channel.
void SetChannelPreviewState(CIDevice* channel, int state, int flag);
