/*
 * Builds the button bar from one table and turns clicks into actions on the rest of the live view.
 * Clicks reach OnCommand, which posts layout changes to the top-level window, calls the
 * full-screen action, opens a menu or flips the tour. Preview mode itself is read and set through
 * the live-view hooks; the bar only mirrors it in the enabled and checked states of its pause and
 * continue buttons. OnInitDialog has to run before the menus and tour methods, because they use
 * the created buttons without checking for them.
 */
#include "liveview/TPreviewToolDlg.h"

#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/LiveViewHooks.h"
#include "trees/CGroupTreeDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/CVideoMngDlg.h"
#include "platform/Messages.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

using namespace PreviewTool;

namespace {

// The bar of the main view, which the preview windows' menus drive.
TPreviewToolDlg* g_previewToolDlg = nullptr;

// One row drives creation, placement and the layout count alike, so a new button needs only a row
// here, and kRowWidth must stay the sum of the slot widths.
struct ButtonSpec {
    int id;
    const char* image;
    int tooltip;
    int slotWidth;  // 0: not placed
    int windows;    // layout buttons: the window count
};

// Left to right in the bar; the enhancement button comes last and is never placed.
// ui-text-ids: 10368 10087 10712 10713 10714 10715 10716 10717 10719 10721 10722 10723 10724 10725 10726
// ui-text-ids: 10088 10089 10090 10727
constexpr ButtonSpec kButtons[] = {
    {kRealtime, "vista\\Realtime.png", 10368, 120, 0},
    {kFullScreen, "vista\\Fullscreen.png", 10087, 40, 0},
    {1529, "vista\\win1.png", 10712, 40, 1},
    {1530, "vista\\win4.png", 10713, 40, 4},
    {1531, "vista\\win6.png", 10714, 40, 6},
    {1532, "vista\\win7.png", 10715, 40, 7},
    {1533, "vista\\win8.png", 10716, 40, 8},
    {1534, "vista\\win9.png", 10717, 40, 9},
    {1535, "vista\\win13.png", 10719, 40, 13},
    {1536, "vista\\win16.png", 10721, 40, 16},
    {1537, "vista\\win20.png", 10722, 40, 20},
    {1538, "vista\\win25.png", 10723, 40, 25},
    {1539, "vista\\win36.png", 10724, 40, 36},
    {1540, "vista\\win49.png", 10725, 40, 49},
    {1541, "vista\\win64.png", 10726, 40, 64},
    {kPreviewMode, "vista\\PreviewMode.png", 10088, 40, 0},
    {kPause, "vista\\CyclePause.png", 10089, 40, 0},
    {kContinue, "vista\\CycleContinue.png", 10090, 120, 0},
    {kEnhance, "vista\\Videoquality.png", 10727, 0, 0},
};

}  // namespace

TPreviewToolDlg::TPreviewToolDlg(QWidget* parent)
    : QWidget(parent), m_background(SkinFile(QStringLiteral("vista\\PreviewTool.png"))) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TPreviewToolDlg::~TPreviewToolDlg() {
    // Another bar may have registered itself since, so the pointer is cleared only while it still
    // names this one.
    if (g_previewToolDlg == this) g_previewToolDlg = nullptr;
}

bool TPreviewToolDlg::OnInitDialog() {
    // A second call would create a second set of buttons and connections, so it just reports
    // success.
    if (m_initialised) return true;
    m_initialised = true;
    CreateButtons();
    // Pause and continue only while the grid tours.
    m_buttons[kPause]->setEnabled(false);
    m_buttons[kContinue]->setEnabled(false);
    m_buttons[kEnhance]->hide();
    g_previewToolDlg = this;
    // Resizes that came before the buttons existed were skipped, so the row is placed once by
    // hand; the handler does not look at its event, which makes null fine here.
    resizeEvent(nullptr);
    return true;
}

void TPreviewToolDlg::CreateButtons() {
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CPngButton(this);
        button->LoadImage(SkinFile(QString::fromLatin1(spec.image)), false);
        button->SetToolTipText(GetLangText(spec.tooltip), true);
        button->setFocusPolicy(Qt::NoFocus);
        const int id = spec.id;
        // The id is captured by value because the loop variable is gone when the click comes.
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[id] = button;
    }
}

// Computes the row from the table alone, without touching widgets. The top margin is 2 pixels and
// the bottom one 3, so a client 40 high gives buttons 35 high.
std::vector<std::pair<int, QRect>> TPreviewToolDlg::ButtonRects(const QRect& client) {
    std::vector<std::pair<int, QRect>> rects;
    const int top = client.top() + 2;
    const int bottom = client.top() + client.height() - 3;  // exclusive
    // The slots add up to 880, so a bar 1000 wide starts at 60 and one 800 wide at -40, which cuts
    // both ends equally.
    int x = (client.width() - kRowWidth) / 2;  // truncates toward zero; negative on a narrow bar
    for (const ButtonSpec& spec : kButtons) {
        if (!spec.slotWidth) continue;
        rects.emplace_back(spec.id, QRect(x, top, spec.slotWidth, bottom - top));
        x += spec.slotWidth;
    }
    return rects;
}

// The 0 for other controls doubles as the test in OnCommand for "not a layout button", so a layout
// row must never carry 0 windows.
int TPreviewToolDlg::LayoutCount(int controlId) {
    for (const ButtonSpec& spec : kButtons)
        if (spec.id == controlId) return spec.windows;
    return 0;
}

CPngButton* TPreviewToolDlg::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

void TPreviewToolDlg::resizeEvent(QResizeEvent*) {
    // The enhancement button is the last one created, so its presence means the others are there
    // too. Without this test, the operator[] below would insert null pointers and call through
    // them.
    if (!Button(kEnhance)) return;  // the buttons do not exist yet
    for (const auto& [id, rect] : ButtonRects(rect())) m_buttons[id]->setGeometry(rect);
}

// Accepting Enter and Escape stops Qt from passing them on to the parent widget; other keys take
// the normal way.
void TPreviewToolDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The widget is marked as painting itself opaquely, so Qt clears nothing beforehand: the black
// fill covers every pixel even when the picture is missing or has transparent parts.
void TPreviewToolDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_background.isNull()) painter.drawImage(rect(), m_background);
}

void TPreviewToolDlg::OnCommand(int id) {
    if (const int count = LayoutCount(id)) {
        // Posted: the frame switches the grid once this click has been handled.
        PostMsg(window(), WM_CHANGE_LAYOUT, WPARAM(count), 0);
        return;
    }
    if (id == kFullScreen && m_toggleFullScreen) m_toggleFullScreen();
    if (id == kRealtime) ShowRestoreMenu();
    if (id == kPreviewMode) ShowPreviewModeMenu();
    if (id == kPause) PauseTour();
    if (id == kContinue) ContinueTour();
}

// ui-text-ids: 10797 10798
void TPreviewToolDlg::ShowPreviewModeMenu() {
    CMyMenu menu(180, 20);
    MenuItemData live, tour;
    live.text = GetLangText(10797);
    tour.text = GetLangText(10798);
    // Mode 1 checks the live view entry; any other value checks the tour entry.
    const bool liveMode = LiveViewPreviewMode() == 1;
    menu.AppendMenu(MF_OWNERDRAW | (liveMode ? MF_CHECKED : 0u), kCmdLiveView, &live);
    menu.AppendMenu(MF_OWNERDRAW | (liveMode ? 0u : MF_CHECKED), kCmdTour, &tour);
    const QRect button = m_buttons[kPreviewMode]->geometry();
    // A dismissed menu returns 0, which matches neither command, so nothing changes.
    OnPreviewModeCommand(TrackMenu(menu, mapToGlobal(button.bottomLeft() + QPoint(0, 1))));
}

bool TPreviewToolDlg::Confirm(int textId) {
    return MyMessageBox(GetLangText(textId), GetLangText(10292), MB_OKCANCEL, this).DoModal() == IDOK;
}

// ui-text-ids: 10868 10869
void TPreviewToolDlg::OnPreviewModeCommand(int command) {
    // Picking the mode that is already active does nothing, without a question. Otherwise the
    // operator confirms first, then the old activity is stopped before the new mode is set, and
    // the two tour buttons follow last.
    const int mode = LiveViewPreviewMode();
    if (command == kCmdLiveView) {
        if (mode == 1 || !Confirm(10868)) return;
        if (g_pGroupTreeDlg) g_pGroupTreeDlg->PreviewStop();
        LiveViewSetPreviewMode(1);
        m_buttons[kPause]->setEnabled(false);
        m_buttons[kContinue]->setEnabled(false);
    } else if (command == kCmdTour) {
        if (mode == 2) return;
        // Checked before the confirmation, so that the operator is not asked to agree to a switch
        // that cannot happen. It also guarantees the panel pointer for StartCycle below.
        if (!g_pGroupTreeDlg || g_pGroupTreeDlg->GetGroupCount() == 0) {
            MyMessageBox(GetLangText(10869), GetLangText(10292), MB_OK, this).DoModal();
            return;
        }
        if (!Confirm(10868)) return;
        // The windows are emptied before the tour starts; stopping afterwards would also end what
        // the tour had just opened.
        if (CVideoMngDlg* grid = g_pVideoMngDlg) grid->StopAll();
        g_pGroupTreeDlg->StartCycle();  // the mode is tour even when no tour could start
        LiveViewSetPreviewMode(2);
        m_buttons[kPause]->setEnabled(true);
        m_buttons[kContinue]->setEnabled(false);
    }
}

// TogglePause flips the tour rather than setting a state, so this must be called only while the
// tour runs. Disabling the pressed button and enabling its counterpart keeps clicks on the bar
// alternating.
void TPreviewToolDlg::PauseTour() {
    if (g_pGroupTreeDlg) g_pGroupTreeDlg->TogglePause();
    m_buttons[kPause]->SetChecked(true);
    m_buttons[kPause]->setEnabled(false);
    m_buttons[kContinue]->SetChecked(false);
    m_buttons[kContinue]->setEnabled(true);
}

void TPreviewToolDlg::ContinueTour() {
    if (g_pGroupTreeDlg) g_pGroupTreeDlg->TogglePause();
    m_buttons[kPause]->SetChecked(false);
    m_buttons[kPause]->setEnabled(true);
    m_buttons[kContinue]->SetChecked(true);
    m_buttons[kContinue]->setEnabled(false);
}

// Going through the bar keeps its buttons in step with the tour; with no bar registered there is
// nothing to update and the panel is toggled directly.
void TPreviewToolDlg::PauseTourOfBar() {
    if (g_previewToolDlg)
        g_previewToolDlg->PauseTour();
    else if (g_pGroupTreeDlg)
        g_pGroupTreeDlg->TogglePause();
}

void TPreviewToolDlg::ContinueTourOfBar() {
    if (g_previewToolDlg)
        g_previewToolDlg->ContinueTour();
    else if (g_pGroupTreeDlg)
        g_pGroupTreeDlg->TogglePause();
}

int TPreviewToolDlg::TrackMenu(CMyMenu& menu, const QPoint& screenPos) {
    return menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
}

// ui-text-ids: 10361 10362 10363 10364 10365 10366 10367
void TPreviewToolDlg::ShowRestoreMenu() {
    CVideoPViewDlg* selected = GetSelectedPreviewWnd();
    // With no window selected, level 3 is shown as checked.
    const int level = selected ? selected->RestoreFrameLevel() : 3;
    CMyMenu menu(130, 20);
    if (!menu.CreatePopupMenu()) return;
    // The menu receives the address of each item, so the array is declared outside the loop and
    // stays in scope while the menu is open.
    MenuItemData items[kRestoreLevels];
    for (int i = 0; i < kRestoreLevels; ++i) {
        // Text codes and command ids both run in step with the level: level 2 is text 10363 and
        // command 32910.
        items[i].text = GetLangText(10361 + i);
        menu.AppendMenu(MF_OWNERDRAW | (i == level ? MF_CHECKED : 0), kCmdRestoreLevelFirst + i, &items[i]);
    }
    const QRect button = m_buttons[kRealtime]->geometry();
    // Opens the menu two pixels to the right of the button, level with its top.
    const int command = TrackMenu(menu, mapToGlobal(QPoint(button.right() + 1 + 2, button.top())));
    // Also catches the 0 of a dismissed menu, so the level passed on is always 0 to 6.
    if (command < kCmdRestoreLevelFirst || command >= kCmdRestoreLevelFirst + kRestoreLevels) return;
    // The window selected when the choice is made; one that plays nothing ignores it.
    if (CVideoPViewDlg* target = GetSelectedPreviewWnd()) target->SetRestoreFrameLevel(command - kCmdRestoreLevelFirst);
}
