#include "shell/frame/TChildView.h"

#include "foundation/TGlobal.h"
#include "liveview/LiveViewHooks.h"
#include "shell/frame/CMainFrame.h"
#include "shell/dialogs/LoginSession.h"
#include "trees/TreeHooks.h"

#include <QtGui/QPainter>

namespace {

// The device tree of the accordion loads what the logged-in operator may see, and its commands
// follow the grid's mode: both come from the application, which the trees cannot reach.
void InstallTreeHooks() {
    TreeHooks& hooks = GetTreeHooks();
    hooks.loggedInUser = [] {
        const LoggedInUser& user = CurrentUser();
        TreeUser treeUser;
        treeUser.userId = user.userId;
        treeUser.userLevel = user.userLevel;
        treeUser.userRight = user.userRight;
        return treeUser;
    };
    hooks.previewMode = [] { return LiveViewPreviewMode(); };
    hooks.notify = [](int kind, const QString& text) { LiveViewNotify(kind, text); };
}

}  // namespace

TChildView::TChildView(QWidget* parent)
    : QWidget(parent), m_rightPanel(nullptr), m_topBar(nullptr), m_grid(nullptr), m_previewBar(nullptr) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreatePanels();
}

void TChildView::CreatePanels() {
    InstallTreeHooks();
    m_rightPanel.setParent(this);
    m_rightPanel.OnInitDialog();
    m_rightPanel.show();

    m_topBar.setParent(this);
    m_topBar.OnInitDialog();
    m_topBar.show();

    m_grid.setParent(this);
    SetGlobalVideoMng(&m_grid);
    SetTreeVideoGrid(&m_grid);
    m_grid.show();

    m_previewBar.setParent(this);
    m_previewBar.OnInitDialog();
    m_previewBar.SetFullScreenAction([this] {
        if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->ToggleFullScreen();
    });
    m_previewBar.show();
    // The first layout runs once creation has finished.
    QMetaObject::invokeMethod(this, &TChildView::ArrangePanels, Qt::QueuedConnection);
}

TChildView::PanelRects TChildView::Layout(const QRect& client) {
    const int L = client.left(), T = client.top();
    const int R = client.left() + client.width(), B = client.top() + client.height();
    PanelRects rects;
    rects.topBar = QRect(QPoint(L, T), QPoint(R - 1, T + kTopBarHeight - 1));
    // The accordion starts where the top bar ends; the grid leaves a 2-pixel gap before it.
    rects.rightPanel = QRect(QPoint(R - kRightPanelWidth, rects.topBar.bottom() + 1), QPoint(R - 1, B - 1));
    rects.grid = QRect(QPoint(L, T + kTopBarHeight), QPoint(R - kRightPanelWidth - 2 - 1, B - kPreviewBarHeight - 1));
    rects.previewBar = QRect(L, B - 75, rects.grid.width(), kPreviewBarHeight);
    return rects;
}

void TChildView::ArrangePanels() {
    const PanelRects rects = Layout(rect());
    m_topBar.setGeometry(rects.topBar);
    m_rightPanel.setGeometry(rects.rightPanel);
    // In full-screen mode the grid lives in its own window and keeps its place there.
    if (m_grid.parentWidget() == this) m_grid.setGeometry(rects.grid);
    m_previewBar.setGeometry(rects.previewBar);
}

void TChildView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ArrangePanels();
}

LPARAM TChildView::OnMessage(const MsgEvent& msg) {
    switch (msg.message()) {
    case WM_VIEW_READY: ++m_viewReady; return 0;
    case WM_CHANGE_LAYOUT: m_grid.ChangeLayout(int(msg.wParam()), int(msg.lParam())); return 1;
    case WM_RESTORE_LAYOUT: return m_grid.OnMessage(msg);
    case WM_RELOAD_MAP_TREE: return m_topBar.Emap() ? SendMsg(m_topBar.Emap(), WM_RELOAD_MAP_TREE) : 0;
    default: return 0;
    }
}

bool TChildView::event(QEvent* e) { return DispatchMsgEvent(this, e) || QWidget::event(e); }

void TChildView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }
