/*
 * Runs the grid of live preview windows: it places them, tracks the selected one and routes play,
 * talk and sound requests to them. The windows are created once and kept in a map by index;
 * layouts only move, show or hide them, and each remembers its grid cell in m_RectWnd so that it
 * can return there after single-window mode. Requests arrive as messages in OnMessage or as direct
 * calls, and most act on the selected window. Talk and sound each have at most one recorded owner,
 * held as a window index. For full screen the whole grid moves into a separate top-level window
 * and back.
 */
#include "liveview/CVideoMngDlg.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "liveview/CFullScreenDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/GridLayout.h"
#include "liveview/LiveViewHooks.h"
#include "foundation/DbAccess.h"
#include "platform/Trace.h"

#include <QtGui/QGuiApplication>
#include <algorithm>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace {

const QColor kGridBackground(0x1B, 0x1B, 0x1B);  // 0x001B1B1B
const QColor kSelectedFrame(0x04, 0x99, 0xD3);   // 0x00D39904

// Does not own the window. The grid sets it along with its own selection and clears it on
// destruction, so it does not outlive the window it names.
CVideoPViewDlg* g_selectedPreviewWnd = nullptr;

// Whether a pointer that travelled in a posted message still names an object of the registry.
bool IsRegisteredObject(CIDevice* object) {
    if (!object) return false;
    if (!g_pDeviceCache) return true;  // no registry to ask (a grid on its own)
    std::vector<CIDevice*> all;
    g_pDeviceCache->GetAllDevices(0, all);
    // Compares addresses only, so a pointer to an object that is already gone is never
    // dereferenced.
    return std::find(all.begin(), all.end(), object) != all.end();
}

}  // namespace

void SetSelectedPreviewWnd(CVideoPViewDlg* window) { g_selectedPreviewWnd = window; }
CVideoPViewDlg* GetSelectedPreviewWnd() { return g_selectedPreviewWnd; }

void SetChannelPreviewState(CIDevice* channel, int state, int flag) {
    // Does nothing when there is no grid or when no window shows the channel.
    if (!g_pVideoMngDlg || !channel) return;
    if (CVideoPViewDlg* window = g_pVideoMngDlg->WndOfChannel(channel)) window->SetState(state, flag);
}

CVideoMngDlg::CVideoMngDlg(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < kPreviewWindowCount; ++i) {
        auto* window = new CVideoPViewDlg(this);
        window->SetIndex(i, 1);
        window->hide();  // the first layout shows the windows it places
        m_windows[i] = window;
    }
    SetSelectedPreviewWnd(m_windows[0]);
    // Only the first grid registers itself globally; a further one leaves that registration alone.
    if (!g_pVideoMngDlg) SetGlobalVideoMng(this);
}

CVideoMngDlg::~CVideoMngDlg() {
    // The popup must not take the grid with it when it goes.
    if (m_fullScreen) setParent(m_normalParent);
    m_fullScreenDlg.reset();
    if (g_pVideoMngDlg == this) g_pVideoMngDlg = nullptr;
    if (TreeVideoGrid() == this) SetTreeVideoGrid(nullptr);
    // The shared selection is cleared only if it names a window of this grid, as another grid may
    // have set it since.
    for (const auto& [index, window] : m_windows)
        if (g_selectedPreviewWnd == window) g_selectedPreviewWnd = nullptr;
    m_windows.clear();  // the windows go with the grid's children
}

CVideoPViewDlg* CVideoMngDlg::GetWnd(int index) {
    // Uses find rather than the [] operator, which would add a null entry for an unknown index;
    // the loops over the map use its windows without a null check.
    const auto it = m_windows.find(index);
    return it != m_windows.end() ? it->second : nullptr;
}

CVideoPViewDlg* CVideoMngDlg::WndOfChannel(CIDevice* channel) {
    if (!channel) return nullptr;
    // The index stored in the channel is only a shortcut and may be out of date, so it counts only
    // if that window really shows the channel. Otherwise all windows are searched.
    if (CVideoPViewDlg* window = GetWnd(channel->GetPlayWndIndex()); window && window->CurrentChannel() == channel)
        return window;
    for (const auto& [index, window] : m_windows)
        if (window->CurrentChannel() == channel) return window;
    return nullptr;
}

// ---- Layout -----------------------------------------------------------------------------

void CVideoMngDlg::resizeEvent(QResizeEvent*) {
    // The constructor fills the map in index order, so the presence of the last window means that
    // all of them exist. An earlier resize is ignored.
    if (m_windows.count(kPreviewWindowCount - 1)) ApplyLayout(true);
}

void CVideoMngDlg::ApplyLayout(bool keepSelection) {
    // A count of 0 means that no layout has been chosen yet; the settings are read here, with 4
    // windows and variant 0 when a hook is not set.
    if (m_count == 0) {
        const LiveViewHooks& hooks = GetLiveViewHooks();
        m_count = GridCountOrDefault(hooks.windowCountSetting ? hooks.windowCountSetting() : 4);
        m_variant = hooks.layoutVariantSetting ? hooks.layoutVariantSetting() : 0;
        // The fixed 800 x 600 rectangle only asks whether the combination exists, whatever size
        // the grid has now. An unknown variant falls back to 0.
        if (GridWindowRects(QRect(0, 0, 800, 600), m_count, m_variant).empty()) m_variant = 0;
    }
    if (!keepSelection) {
        // The old frame is invalidated before the loop below overwrites m_RectWnd, since
        // afterwards its former place would be unknown.
        if (CVideoPViewDlg* old = GetWnd(m_selected)) InvalidateFrame(old->m_RectWnd);
        SetSelectedWindow(0);
    }
    const std::vector<QRect> rects = GridWindowRects(rect(), m_count, m_variant);
    for (auto& [i, window] : m_windows) {
        // Windows without a cell are hidden but keep their channel: with four rectangles, windows
        // 0 to 3 are placed and the rest disappear.
        if (i >= int(rects.size())) {
            window->hide();
            continue;
        }
        window->m_RectWnd = rects[i];
        if (!m_single) {
            window->setGeometry(rects[i]);
            window->show();
        } else if (i == m_selected) {
            window->setGeometry(SingleRect());
            window->show();
        } else {
            // In single-window mode the other windows are moved but not shown, so their cells are
            // already right when the mode ends.
            window->setGeometry(rects[i]);
        }
    }
    update();
}

void CVideoMngDlg::ChangeLayout(int count, int variant) {
    // An unknown combination is refused before anything changes, so the current layout stays in
    // use.
    if (GridWindowRects(QRect(0, 0, 800, 600), count, variant).empty()) {
        VTRACE("ChangeLayout: no layout of %d windows (variant %d)", count, variant);
        return;
    }
    // Holds back painting so that the steps in between do not flicker on screen.
    setUpdatesEnabled(false);
    // Single-window mode is ended through the window itself, and before the count changes.
    if (m_single)
        if (CVideoPViewDlg* window = GetWnd(m_selected)) window->ToggleSingleWindow();
    // Asking for the layout already in use only leaves single-window mode and keeps the selection;
    // a real change selects window 0.
    if (count != m_count || variant != m_variant) {
        m_count = count;
        m_variant = variant;
        ApplyLayout(false);
    }
    setUpdatesEnabled(true);
    update();
}

QRect CVideoMngDlg::SingleRect() const { return GridSingleRect(rect()); }

int CVideoMngDlg::ShowSingle(CVideoPViewDlg* window, int on) {
    if (!window) return 0;
    if (on) {
        m_single = 1;
        // In single-window mode, layout, painting and hit testing all go by m_selected, so it must
        // name the enlarged window.
        SetSelectedWindow(window->GetIndex());
        setUpdatesEnabled(false);
        for (auto& [i, other] : m_windows)
            if (other != window) other->hide();
        window->setGeometry(SingleRect());
        window->show();
        setUpdatesEnabled(true);
        update();
        return 1;
    }
    m_single = 0;
    setUpdatesEnabled(false);
    for (auto& [i, other] : m_windows) other->hide();
    for (auto& [i, other] : m_windows) {
        // Windows beyond the current count stay hidden, as their stored cell may come from an
        // earlier layout.
        if (i >= m_count) continue;
        other->setGeometry(other->m_RectWnd);
        other->show();
    }
    setUpdatesEnabled(true);
    SetSelectedWindow(window->GetIndex());
    update();
    return 1;
}

// ---- Selection and painting -------------------------------------------------------------

void CVideoMngDlg::SetSelectedWindow(int index) {
    // Keeps the grid's index and the shared window pointer in step. Nothing is repainted here, so
    // callers must invalidate the frames themselves.
    m_selected = index;
    SetSelectedPreviewWnd(GetWnd(index));
}

void CVideoMngDlg::InvalidateFrame(const QRect& r) {
    // Limits the repaint to the strips of the frame instead of the whole grid.
    for (const QRect& strip : GridFrameStrips(r)) update(strip);
}

void CVideoMngDlg::SelectWnd(int index) {
    // The limit is the current layout's count, not the number of windows created, so a window
    // outside the layout cannot be selected.
    if (index < 0 || index >= m_count) return;
    if (m_single) {
        InvalidateFrame(SingleRect());
        SetSelectedWindow(index);
        return;
    }
    // The old frame has to be invalidated while m_selected still names it.
    if (CVideoPViewDlg* old = GetWnd(m_selected)) InvalidateFrame(old->m_RectWnd);
    SetSelectedWindow(index);
    if (CVideoPViewDlg* now = GetWnd(index)) InvalidateFrame(now->m_RectWnd);
}

void CVideoMngDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kGridBackground);
    QRect framed;
    if (m_single) {
        framed = SingleRect();
    } else if (CVideoPViewDlg* selected = GetWnd(m_selected)) {
        framed = selected->m_RectWnd;
    } else {
        VTRACE("no selected window %d", m_selected);
    }
    // A window that has no cell yet has no frame to draw.
    if (framed.isEmpty()) return;
    for (const QRect& strip : GridFrameStrips(framed)) p.fillRect(strip, kSelectedFrame);
}

int CVideoMngDlg::HitTest(const QPoint& screenPos) {
    const QPoint p = mapFromGlobal(screenPos);
    // The enlarged window stands for the whole grid area, so any point inside gives the selected
    // index.
    if (m_single) return rect().contains(p) ? m_selected : -1;
    const int index = GridHitTest(GridWindowRects(rect(), m_count, m_variant), p);
    return index < m_count ? index : -1;
}

// ---- Play requests ----------------------------------------------------------------------

int CVideoMngDlg::PlayInSelectedWindow(CIDevice* channel) {
    if (!channel) return 0;
    VTRACE("play %s in window %d", qPrintable(channel->GetName()), m_selected);
    // Only a connected channel is looked for in the windows; one that is not connected goes
    // straight to the selected window.
    if (channel->IsConnected()) {
        for (auto& [i, window] : m_windows) {
            if (window->CurrentChannel() != channel) continue;
            if (i == m_selected) {
                window->StopPlay();  // a second request for the selected window's channel ends it
                return 0;
            }
            // Frees the channel from its former window so that it moves instead of showing twice.
            // With window 2 selected and the channel in window 0, window 0 is detached and window
            // 2 plays; the same request again then stops window 2.
            window->DetachChannel();
        }
    }
    if (CVideoPViewDlg* window = GetWnd(m_selected)) window->PlayChannel(channel);
    return 0;
}

int CVideoMngDlg::OnDropItem(CIDevice* channel, int index) {
    // An index outside the layout leaves the selection as it was, and the channel then goes to the
    // window selected before.
    SelectWnd(index);
    return PlayInSelectedWindow(channel);
}

int CVideoMngDlg::PlayChannelInWindow(int channelId, int index) {
    // These values mean "no window" and "no channel". Unlike PlayInSelectedWindow, this function
    // neither moves the selection nor stops a channel that is already playing.
    if (index == -1 || channelId == 0) return 0;
    CIDevice* channel = g_pDeviceCache ? g_pDeviceCache->FindChannel(channelId) : nullptr;
    if (!channel) {
        VTRACE("Find Device[%d] Failed", channelId);
        return 0;
    }
    CVideoPViewDlg* window = GetWnd(index);
    return window ? window->PlayChannel(channel) : 0;
}

void CVideoMngDlg::SwapWindows(int source, int target) {
    if (source == target) return;
    CVideoPViewDlg* a = GetWnd(source);
    CVideoPViewDlg* b = GetWnd(target);
    if (!a || !b) return;
    // Both cells are copied first, because the assignments below overwrite them.
    const QRect ra = a->m_RectWnd, rb = b->m_RectWnd;
    a->setGeometry(rb);
    a->m_RectWnd = rb;
    a->SetIndex(target, 0);
    b->setGeometry(ra);
    b->m_RectWnd = ra;
    b->SetIndex(source, 0);
    // The map key must match the index given to the window, so the entries are exchanged too. The
    // window objects themselves stay alive and keep their channels.
    m_windows[target] = a;
    m_windows[source] = b;
    SelectWnd(target);
    // Owners are stored by index and must follow the window. If window 1 is talking and swaps with
    // window 3, m_talkOwner becomes 3; left at 1, the next toggle would switch off the wrong
    // window.
    FollowOwnerIndex(m_talkOwner, a->TalkOn(), a);
    FollowOwnerIndex(m_talkOwner, b->TalkOn(), b);
    FollowOwnerIndex(m_soundOwner, a->SoundOn(), a);
    FollowOwnerIndex(m_soundOwner, b->SoundOn(), b);
}

void CVideoMngDlg::FollowOwnerIndex(int& owner, int flag, CVideoPViewDlg* window) {
    // A window whose flag is off leaves the owner alone, so the calls for both windows can be made
    // in either order.
    if (flag) owner = window->GetIndex();
}

void CVideoMngDlg::StopAll() {
    for (auto& [i, window] : m_windows)
        if (window->IsPlaying()) window->StopPlay();
}

// ---- Sound and talk ---------------------------------------------------------------------

LPARAM CVideoMngDlg::OnToggleTalk(WPARAM wasOn, LPARAM index) {
    // The present owner is switched off first, whichever window asks, so that two windows never
    // talk at once. With wasOn non-zero the request ends there.
    if (m_talkFlag) {
        if (CVideoPViewDlg* owner = GetWnd(m_talkOwner)) owner->SetTalk(0);
        m_talkFlag = 0;
        m_talkOwner = -1;
    }
    if (wasOn == 0) {
        SelectWnd(int(index));
        CVideoPViewDlg* window = GetWnd(m_selected);
        // Ownership is recorded only when the window reports success; after a failure there is no
        // owner and the flag stays 0.
        if (window && window->SetTalk(1) == 1) {
            m_talkFlag = 1;
            m_talkOwner = window->GetIndex();
        }
    }
    return 0;
}

LPARAM CVideoMngDlg::OnToggleSound(WPARAM wasOn, LPARAM index) {
    // Works like talk but with its own flag and owner. If window 0 has sound and window 2 asks
    // with wasOn 0, window 0 is muted, window 2 is selected and switched on, and the owner becomes
    // 2.
    if (m_soundFlag) {
        if (CVideoPViewDlg* owner = GetWnd(m_soundOwner)) owner->SetSound(0);
        m_soundFlag = 0;
        m_soundOwner = -1;
    }
    if (wasOn == 0) {
        SelectWnd(int(index));
        CVideoPViewDlg* window = GetWnd(m_selected);
        if (window && window->SetSound(1) == 1) {
            m_soundFlag = 1;
            m_soundOwner = window->GetIndex();
        }
    }
    return 0;
}

// ---- Title bars and full screen ---------------------------------------------------------

void CVideoMngDlg::ShowToolbars(int show) {
    // Hidden windows are included, so a later layout shows them with the same title bar state.
    for (auto& [i, window] : m_windows) window->ShowTitleBar(show);
    if (const auto& remember = GetLiveViewHooks().rememberShowCaption) remember(show ? 1 : 0);
}

void CVideoMngDlg::SetFullScreen(int on) {
    // Reduced to 0 or 1 so that the comparison with m_fullScreen holds for any non-zero argument.
    on = on ? 1 : 0;
    if (on == m_fullScreen) return;
    QRect target;
    if (on) {
        if (!m_fullScreenDlg) {
            // Created on first use without a parent and then kept for later switches.
            m_fullScreenDlg = std::make_unique<CFullScreenDlg>();
            m_fullScreenDlg->SetEscapeHandler([this] { SetFullScreen(0); });
        }
        // Has to run before setParent, while window() still names the top-level window being left.
        // If it fails, nothing has changed yet and the grid stays where it is.
        if (!m_fullScreenDlg->Show(window())) return;
        // Parent and geometry are saved before the move, as they are needed for the way back and
        // in the destructor.
        m_normalParent = parentWidget();
        m_normalRect = geometry();
        setParent(m_fullScreenDlg.get());
        target = QRect(QPoint(0, 0), m_fullScreenDlg->size());
    } else {
        target = m_normalRect;
        // The grid leaves the popup before the popup is hidden.
        setParent(m_normalParent);
        m_fullScreenDlg->hide();
    }
    m_fullScreen = on;
    setGeometry(target);
    // Qt hides a widget when its parent changes, so it must be shown again explicitly.
    show();
    if (QWidget* parent = parentWidget()) parent->update(target);
}

// ---- Saved layout -----------------------------------------------------------------------

void CVideoMngDlg::SaveLayout() {
    // The old rows go even when saving is switched off, so no outdated layout is left to restore.
    ExecuteSQL(QStringLiteral("delete from WndMng"));
    const auto& saveEnabled = GetLiveViewHooks().saveLayoutSetting;
    if (!saveEnabled || !saveEnabled()) return;
    for (auto& [i, window] : m_windows) {
        CIDevice* channel = window->CurrentChannel();
        // Only windows that are playing a channel get a row; LoadLayout leaves the others
        // untouched.
        if (!window->IsPlaying() || !channel) continue;
        // A failed row is reported by the database layer; the other windows are still saved.
        ExecuteSQL(QStringLiteral("insert into WndMng(WndIndex,PreType,PreID) values(?,?,?)"),
                   {QString::number(i), QStringLiteral("0"), channel->GetID()});
    }
    if (const auto& remember = GetLiveViewHooks().rememberWindowCount) remember(m_count);
}

void CVideoMngDlg::LoadLayout() {
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [WndMng] order by WndID asc"));
    for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext()) {
        const int channelId = VariantToInt(rows.Field(QStringLiteral("PreID")));
        const int index = VariantToInt(rows.Field(QStringLiteral("WndIndex")));
        // A row with channel 0, index -1 or a channel that is no longer found starts nothing, and
        // the loop goes on with the next row.
        PlayChannelInWindow(channelId, index);
    }
}

// ---- Messages ---------------------------------------------------------------------------

bool CVideoMngDlg::event(QEvent* e) { return DispatchMsgEvent(this, e) || QWidget::event(e); }

LPARAM CVideoMngDlg::OnMessage(const MsgEvent& msg) {
    // Every case ends in 0, so a sender cannot tell from the result whether a request succeeded.
    switch (msg.message()) {
    case WM_PLAY_IN_SELECTED_WINDOW: return PlayInSelectedWindow(reinterpret_cast<CIDevice*>(msg.wParam()));
    case WM_TREE_ITEM_DROPPED: {
        // Posted: the object may have gone while the message waited.
        auto* channel = reinterpret_cast<CIDevice*>(msg.wParam());
        return IsRegisteredObject(channel) ? OnDropItem(channel, int(msg.lParam())) : 0;
    }
    case WM_TOGGLE_TALK: return OnToggleTalk(msg.wParam(), msg.lParam());
    case WM_TOGGLE_SOUND: return OnToggleSound(msg.wParam(), msg.lParam());
    case WM_RESTORE_LAYOUT: LoadLayout(); return 0;
    case WM_CHANGE_LAYOUT: ChangeLayout(int(msg.wParam()), int(msg.lParam())); return 0;
    default: return 0;
    }
}
