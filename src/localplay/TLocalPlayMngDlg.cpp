/*
 * Holds the four player windows of local playback with their side panel, tool bar and time bar,
 * and decides where each one lies. Every change of size, layout or panels ends in LayoutChildren,
 * SetWndLayout or MaxOneWnd, and these place the selection frame last, from the rectangles just
 * set. A pick on the time bar arrives as a message and is posted on to the window of its row.
 * Closing the screen only ends playback and hides it, so the same windows serve the next showing.
 */
#include "TLocalPlayMngDlg.h"

#include "LocalPlayBar.h"
#include "LocalPlayLayout.h"

#include "devices/TSearchFile.h"
#include "foundation/TextTable.h"

#include "platform/WindowPlacement.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace {

const QColor kSelectionColour(4, 153, 211);
const QColor kBackgroundColour(27, 27, 27);

// RECT's right and bottom lie just outside, so the differences are the size: 0, 0, 1280, 800 gives
// 1280 by 800.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

TLocalPlayMngDlg::TLocalPlayMngDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TLocalPlayMngDlg"));
    setWindowTitle(GetLangText(10916));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_LeftViewDlg = new CLeftViewDlg(this, this);
    m_ToolDlg = new TLocalPlayToolDlg(this, this);
    for (int i = 0; i < 4; ++i) {
        m_PlayDlg[i] = new TLocalPlayDlg(this, this);
        m_PlayDlg[i]->SetWndIndex(i);
    }
    m_PbRbToolDlg = new CPbRbToolDlg(this);
    // Made after the player windows, since Qt stacks a newer sibling above the older ones.
    m_selectionFrame = std::make_unique<SelectionFrame>(this, kSelectionColour);
    // The whole work area, title bar included, so the close box stays on the screen.
    if (QGuiApplication::primaryScreen())
        FillWorkArea(this);
    else
        resize(1280, 800);
    // Qt holds back the resize event of a hidden window until it is shown, so the first layout is
    // made directly.
    LayoutChildren();
}

TLocalPlayMngDlg::~TLocalPlayMngDlg() {
    // Done while the child windows still exist: Qt deletes them after this body, and closing a
    // file uses the tool bar and the time bar.
    for (int i = 0; i < 4; ++i) EndWindow(i, false);
}

TSearchFile* TLocalPlayMngDlg::SearchOf(int index) {
    return index >= 0 && index < 4 ? &m_LeftViewDlg->SearchBar().Searcher(index) : nullptr;
}

RECT TLocalPlayMngDlg::ClientRect() const { return RECT{0, 0, width(), height()}; }

bool TLocalPlayMngDlg::AllWindowsExist() const {
    for (const TLocalPlayDlg* w : m_PlayDlg)
        if (!w) return false;
    return true;
}

void TLocalPlayMngDlg::LayoutChildren() {
    const localplay::ManagerRects rects = localplay::LayoutManager(ClientRect(), m_bShowPanels);
    if (m_ToolDlg) m_ToolDlg->setGeometry(ToQRect(rects.toolBar));
    if (m_bShowPanels && m_LeftViewDlg) m_LeftViewDlg->setGeometry(ToQRect(rects.sidePanel));
    // The rest works on all four player windows, so it must wait until each of them has been
    // created.
    if (!AllWindowsExist()) return;
    if (m_bShowPanels && m_PbRbToolDlg) m_PbRbToolDlg->setGeometry(ToQRect(rects.timeBar));
    // An enlarged window stays enlarged when the manager is resized or its panels are switched;
    // SetWndLayout would end that.
    for (int i = 0; i < 4; ++i)
        if (m_PlayDlg[i]->m_bMaxWnd) {
            MaxOneWnd(i);
            return;
        }
    SetWndLayout(m_nWndCount, m_nLayoutMode);
}

void TLocalPlayMngDlg::SetWndLayout(int count, int mode) {
    // Ends an enlargement first, on whichever window has it: the selection may have moved
    // to another row since.
    for (TLocalPlayDlg* window : m_PlayDlg) window->m_bMaxWnd = false;
    m_bOneWndMax = false;
    m_nWndCount = count;
    m_nLayoutMode = mode;
    // The one-window layout shows window 0, so the selection has to move there.
    if (count == 1) m_nSelWnd = 0;
    const RECT client = ClientRect();
    // Every window keeps a cell of the four-window layout, so a pick on a hidden window's row
    // frames a real rectangle.
    const std::vector<RECT> four = localplay::WindowCells(client, 4, m_bShowPanels, m_ToolDlg->m_bFullScreen);
    const std::vector<RECT> cells = localplay::WindowCells(client, count, m_bShowPanels, m_ToolDlg->m_bFullScreen);
    for (int i = 0; i < 4; ++i) {
        TLocalPlayDlg& window = *m_PlayDlg[i];
        // If cells holds two rectangles, windows 0 and 1 are shown, while 2 and 3 are hidden and
        // keep their cells of the four-window layout.
        if (i < int(cells.size())) {
            window.m_rcWnd = ToQRect(cells[i]);
            window.setGeometry(window.m_rcWnd);
            window.show();
        } else {
            if (i < int(four.size())) window.m_rcWnd = ToQRect(four[i]);
            window.hide();
        }
    }
    PlaceSelectionFrame();
    update(ToQRect(localplay::AboveBottomStrip(client, m_bShowPanels)));
}

// Leaves m_rcWnd and the enlargement flags alone: the caller sets the flags first, and m_rcWnd
// keeps the normal cell.
void TLocalPlayMngDlg::MaxOneWnd(int index) {
    const RECT area = localplay::EnlargedArea(ClientRect(), m_bShowPanels, m_ToolDlg->m_bFullScreen);
    for (TLocalPlayDlg* w : m_PlayDlg) w->hide();
    m_PlayDlg[index]->setGeometry(ToQRect(area));
    m_PlayDlg[index]->show();
    PlaceSelectionFrame();
    update();
}

// Moves only the selection and its frame. The tool bar is brought into line by the player window's
// OnSelectClick.
void TLocalPlayMngDlg::SelectWnd(int index) {
    if (index < 0 || index > 3) return;
    m_nSelWnd = index;
    PlaceSelectionFrame();
}

// While a window is enlarged its m_rcWnd still holds the small cell, so the frame is taken from
// the enlarged area instead.
QRect TLocalPlayMngDlg::SelectionFrameRect() const {
    return m_bOneWndMax ? ToQRect(localplay::EnlargedFrame(ClientRect(), m_bShowPanels))
                        : m_PlayDlg[m_nSelWnd]->m_rcWnd;
}

void TLocalPlayMngDlg::PlaceSelectionFrame() { m_selectionFrame->Frame(SelectionFrameRect()); }

void TLocalPlayMngDlg::ShowPlayPanels(bool show) {
    m_bShowPanels = show;
    m_LeftViewDlg->setVisible(show);
    m_PbRbToolDlg->setVisible(show);
    // Laid out again once the tool bar's click has been handled.
    QMetaObject::invokeMethod(this, [this] { LayoutChildren(); }, Qt::QueuedConnection);
}

void TLocalPlayMngDlg::PlayWindow(int index) {
    if (index >= 0 && index < 4) m_PlayDlg[index]->Play(0, false);
}

void TLocalPlayMngDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void TLocalPlayMngDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The selection frame lies above the windows as its own strips (SelectionFrame).
    painter.fillRect(rect(), kBackgroundColour);
}

bool TLocalPlayMngDlg::event(QEvent* event) { return DispatchMsgEvent(this, event) || QWidget::event(event); }

LPARAM TLocalPlayMngDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() != WM_RECORD_TIME_PICKED) return 0;
    // The row comes in lParam. Row -1 goes to the tool bar, rows 0 to 3 go to their own window,
    // which is selected first, and other values are dropped.
    const int row = int(msg.lParam());
    if (row == -1) {
        PostMsg(m_ToolDlg, WM_RECORD_TIME_PICKED, 0, 0);
    } else if (row >= 0 && row < 4) {
        if (row != m_nSelWnd) SelectWnd(row);
        PostMsg(m_PlayDlg[row], WM_RECORD_TIME_PICKED, 0, 0);
    }
    return 0;
}

void TLocalPlayMngDlg::EndWindow(int index, bool reset) {
    TLocalPlayDlg& window = *m_PlayDlg[index];
    if (window.m_bSearching) {
        // While a search runs it is only cancelled, and the closing steps below are skipped.
        if (TSearchFile* search = SearchOf(index)) search->CancelSearch();
        return;
    }
    if (!window.m_bOpenFile) return;
    window.CloseFile();
    // Follows CloseFile, because the reset forgets the port without closing it.
    if (reset) window.ResetState();
}

void TLocalPlayMngDlg::CloseManager() {
    for (int i = 0; i < 4; ++i) EndWindow(i, true);
    m_ToolDlg->SetToolState(0);
    hide();
}

void TLocalPlayMngDlg::closeEvent(QCloseEvent* event) {
    // Refusing the event keeps Qt from closing the window; CloseManager hides it instead.
    event->ignore();
    CloseManager();
}

void TLocalPlayMngDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (int i = 0; i < 4; ++i) {
        // A window with an open file keeps its row and marker; the other rows are emptied for a
        // new search.
        if (m_PlayDlg[i]->m_bOpenFile) continue;
        TimeBar().SetMarkerActive(i, false, false);
        TimeBar().ClearRow(i);
    }
    // The live tree may have changed while local playback was hidden.
    m_LeftViewDlg->FillTree();
}
