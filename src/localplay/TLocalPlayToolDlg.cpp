/*
 * Turns button clicks and slider moves into calls on the selected player window or the manager,
 * and sets its own controls from a numbered tool state. Clicks reach OnCommand and slider moves
 * reach OnMessage; both look up the target through the manager's m_nSelWnd at that moment, so no
 * window is remembered here. In the other direction SetToolState takes a row of settings for a
 * state and applies it to buttons and sliders. The controls must therefore exist before the first
 * state is set, which fixes the order in the constructor.
 */
#include "TLocalPlayToolDlg.h"

#include "LocalPlayToolTable.h"
#include "TLocalPlayMngDlg.h"

#include "Style/CBitmapSlider.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "platform/Trace.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

using namespace LocalPlayTool;

namespace {

// The id serves both as the key in m_buttons and as the command given to OnCommand, so a button
// added to the table also needs a case there to act.
struct ButtonSpec {
    int id;
    const char* image;
    // A text number for GetLangText, not the text itself.
    int tooltip;
};

// ui-text-ids: 10196 10195 10110 10193 10194 10324 10112 10192 10198 10190 10191 10323
constexpr ButtonSpec kButtons[] = {
    {kSound, "PlayBack_Sound.png", 10196},     {kPause, "PlayBack_Pause.png", 10195},
    {kPlay, "PlayBack_Play.png", 10110},       {kStop, "PlayBack_Stop.png", 10193},
    {kOneByOne, "PlayBack_OneByOne.png", 10194}, {kStopAll, "PlayBack_StopAll.png", 10324},
    {kCapture, "PlayBack_Capture.png", 10112}, {kDownload, "PlayBack_Down.png", 10192},
    {kRecCut, "PlayBack_RecCut.png", 10198},   {kOneWindow, "PlayBack_One.png", 10190},
    {kFourWindows, "PlayBack_Four.png", 10191}, {kFullScreen, "PlayBack_Max.png", 10323},
};

// A negative value leaves the button as it is, 0 disables it and a positive value enables it, so a
// state row can pass over controls it does not govern.
void SetEnabled(CPngButton* button, int value) {
    if (value >= 0) button->setEnabled(value != 0);
}

}  // namespace

// Integer division drops the fraction: a width of 139 units gives 139 * 6 / 4 = 208 pixels, not
// 208.5.
QRect DialogUnitsToPixels(const QRect& units) {
    auto x = [](int du) { return du * 6 / 4; };
    auto y = [](int du) { return du * 13 / 8; };
    return QRect(x(units.x()), y(units.y()), x(units.width()), y(units.height()));
}

TLocalPlayToolDlg::TLocalPlayToolDlg(TLocalPlayMngDlg* manager, QWidget* parent)
    : QWidget(parent),
      m_manager(manager),
      m_left(SkinFile(QStringLiteral("PreviewBar_Left.png"))),
      m_mid(SkinFile(QStringLiteral("PreviewBar_Mid.png"))),
      m_right(SkinFile(QStringLiteral("PreviewBar_Right.png"))) {
    CreateSliders();
    CreateButtons();
    m_buttons[kDownload]->hide();
    // Must come after both Create calls, because it dereferences the sliders and buttons. State 0
    // also stays clear of the manager's player windows, which only state 3 touches.
    SetToolState(0);
}

void TLocalPlayToolDlg::CreateSliders() {
    // The id passed here is what OnMessage compares with wParam to tell the two sliders apart.
    m_speedSlider = new CBitmapSlider(this, kSpeedSlider);
    m_speedSlider->LoadChannelBitmaps(SkinFile(QStringLiteral("PlaySpeedChannel.bmp")),
                                      SkinFile(QStringLiteral("APlaySpeedChannel.bmp")));
    m_speedSlider->LoadThumbBitmaps(SkinFile(QStringLiteral("PlaySpeedThumb.bmp")),
                                    SkinFile(QStringLiteral("APlaySpeedThumb.bmp")),
                                    SkinFile(QStringLiteral("DPlaySpeedThumb.bmp")), true, kKeyFromPixel);
    m_speedSlider->m_marginLeft = 1;
    m_speedSlider->m_marginRight = 0;
    m_speedSlider->m_marginTop = 15;
    m_speedSlider->SetRange(0, 60, false);
    // The middle of 0 to 60, the same position that SetToolState passes with speed code 1 for
    // state 3.
    m_speedSlider->SetPos(30);
    m_speedSlider->SetPageSize(1);
    // Where the dialog template puts it; the layout never moves it.
    const QRect placed = DialogUnitsToPixels(QRect(263, 0, 139, 29));
    // Only the left edge and width come from the dialog units: 263 becomes 394 and 139 becomes
    // 208. Top and height are fixed at 0 and 38.
    m_speedSlider->setGeometry(placed.x(), 0, placed.width(), 38);

    m_soundSlider = new CBitmapSlider(this, kSoundSlider);
    m_soundSlider->LoadChannelBitmaps(SkinFile(QStringLiteral("PlaySoundChannel.bmp")),
                                      SkinFile(QStringLiteral("APlaySoundChannel.bmp")));
    m_soundSlider->LoadThumbBitmaps(SkinFile(QStringLiteral("PlaySoundThumb.bmp")),
                                    SkinFile(QStringLiteral("APlaySoundThumb.bmp")),
                                    SkinFile(QStringLiteral("DPlaySoundThumb.bmp")), true, kKeyFromPixel);
    m_soundSlider->m_marginLeft = 4;
    m_soundSlider->m_marginRight = 4;
    m_soundSlider->m_marginTop = 15;
    m_soundSlider->SetRange(0, 127, false);
    m_soundSlider->SetPos(0);
    m_soundSlider->SetPageSize(1);
    // The width counts even while the slider is hidden, since resizeEvent adds it to find where
    // the play buttons begin.
    m_soundSlider->resize(100, 30);
    // Volume is not offered here: the slider keeps its state but is never shown.
    m_soundSlider->hide();
}

void TLocalPlayToolDlg::CreateButtons() {
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CPngButton(this);
        button->LoadImage(SkinFile(QString::fromLatin1(spec.image)), false);
        button->SetToolTipText(GetLangText(spec.tooltip), true);
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        const int id = spec.id;
        // The id is captured by value, so each button keeps its own command after the loop has
        // ended.
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[id] = button;
    }
    m_buttons[kSound]->hide();
}

// Uses find because operator[] would add a null entry for an unknown id; callers get null instead.
CPngButton* TLocalPlayToolDlg::Button(int id) const {
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void TLocalPlayToolDlg::SetToolState(int state) {
    const auto row = localplay::ToolStateRow(state);
    // An unknown state changes nothing, and ToolState() keeps reporting the previous one.
    if (!row) return;
    m_state = state;
    SetEnabled(m_buttons[kPlay], row->play);
    SetEnabled(m_buttons[kPause], row->pause);
    SetEnabled(m_buttons[kStop], row->stop);
    SetEnabled(m_buttons[kOneByOne], row->single);
    SetEnabled(m_buttons[kCapture], row->capture);
    SetEnabled(m_buttons[kDownload], row->download);
    SetEnabled(m_buttons[kRecCut], row->clip);
    SetEnabled(m_buttons[kSound], row->sound);
    // Sliders follow the same rule as the buttons: a negative entry keeps the present enabling or
    // position.
    if (row->speedSlider >= 0) m_speedSlider->Enable(row->speedSlider != 0);
    if (row->soundSlider >= 0) m_soundSlider->Enable(row->soundSlider != 0);
    if (row->speedPosition >= 0) m_speedSlider->SetPos(row->speedPosition);
    if (row->soundPosition >= 0) m_soundSlider->SetPos(row->soundPosition);
    // State 3 also puts the selected window itself back to speed code 1 at position 30, besides
    // what the row does to the slider.
    if (state == 3) m_manager->PlayDlg(m_manager->m_nSelWnd).SetPlaySpeed(1, 30);
}

void TLocalPlayToolDlg::OnCommand(int id) {
    // Bound before the switch for every command, so m_nSelWnd must index an existing window even
    // when the command concerns only the manager.
    TLocalPlayDlg& selected = m_manager->PlayDlg(m_manager->m_nSelWnd);
    switch (id) {
    case kSound: OnSoundButton(); break;
    case kPause: selected.PausePlay(); break;
    case kPlay: selected.Play(0, false); break;
    case kStop: selected.StopPlay(); break;
    case kOneByOne: selected.PlayOneByOne(); break;
    case kStopAll:
        // Counting down leaves window 0 selected at the end. Each window is selected before it is
        // stopped.
        for (int i = 3; i >= 0; --i) {
            m_manager->SelectWnd(i);
            m_manager->PlayDlg(i).StopPlay();
        }
        break;
    case kCapture: selected.SnapShot(); break;
    case kRecCut: selected.CutRecord(); break;
    case kOneWindow: m_manager->SetWndLayout(1, 0); break;
    case kFourWindows: m_manager->SetWndLayout(4, 0); break;
    case kFullScreen: OnFullScreen(); break;
    default: break;
    }
}

void TLocalPlayToolDlg::OnSoundButton() {
    const int soundWnd = m_manager->m_nSoundWnd;
    // Sound moves by two toggles: with sound on window 2 and window 0 selected, 2 is switched
    // first, then 0. If the selected window already holds the sound, only the second call runs,
    // and a negative index means there is no other window to switch.
    if (soundWnd >= 0 && soundWnd != m_manager->m_nSelWnd) m_manager->PlayDlg(soundWnd).SwitchSound();
    m_manager->PlayDlg(m_manager->m_nSelWnd).SwitchSound();
}

void TLocalPlayToolDlg::OnFullScreen() {
    m_bFullScreen = !m_bFullScreen;
    // The panels are touched only when their state differs from the wanted one. Panels already
    // hidden on entering are still shown on leaving.
    if (m_bFullScreen && m_manager->m_bShowPanels) m_manager->ShowPlayPanels(false);
    if (!m_bFullScreen && !m_manager->m_bShowPanels) m_manager->ShowPlayPanels(true);
}

void TLocalPlayToolDlg::OnSpeedSlider(int position) {
    const int snapped = localplay::SnapSpeedPosition(position);
    // The thumb is moved to the snapped position, so the slider shows the same value the player
    // window receives.
    m_speedSlider->SetPos(snapped);
    m_manager->PlayDlg(m_manager->m_nSelWnd).SetPlaySpeed(localplay::SpeedCodeOfPosition(snapped), snapped);
}

LPARAM TLocalPlayToolDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_SLIDER_POS_CHANGED) {
        if (msg.wParam() == WPARAM(kSpeedSlider)) OnSpeedSlider(int(msg.lParam()));
        if (msg.wParam() == WPARAM(kSoundSlider)) {
            VTRACE("IDC_SLIDER_SOUND ipos=%d\n", int(msg.lParam()));
            // The volume is only stored in the window's field; no player method is called here.
            m_manager->PlayDlg(m_manager->m_nSelWnd).m_nVolume = int(msg.lParam());
        }
    }
    // An all-rows pick: nothing in the program switches that mode on, so it plays nothing.
    return 0;
}

// Program messages are tried first; whatever DispatchMsgEvent does not take goes on to normal Qt
// handling.
bool TLocalPlayToolDlg::event(QEvent* event) { return DispatchMsgEvent(this, event) || QWidget::event(event); }

void TLocalPlayToolDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect c = rect();
    // QRect::right() is one less than the true edge, hence the + 1. In a strip 800 wide the four
    // buttons start at 660, 690, 720 and 750, and the last ends at 775.
    int x = c.right() + 1 - 140;
    for (int id : {kStopAll, kOneWindow, kFourWindows, kFullScreen}) {
        m_buttons[id]->setGeometry(x, c.top() + 5, 25, 25);
        x += 30;
    }
    auto centredY = [&](const QWidget* w) { return c.top() + (c.height() - w->height()) / 2; };
    // The hidden sound button and slider still take up their widths, so the play buttons begin
    // further right than what is visible suggests.
    x = c.left() + 10;
    m_buttons[kSound]->move(x, centredY(m_buttons[kSound]));
    x += m_buttons[kSound]->width();
    m_soundSlider->move(x, centredY(m_soundSlider));
    x += m_soundSlider->width() + 30;
    const int y = centredY(m_buttons[kPlay]);
    // The download button comes last, so hiding it leaves no gap in the row.
    for (int id : {kPlay, kPause, kStop, kOneByOne, kRecCut, kCapture, kDownload}) {
        m_buttons[id]->move(x, y);
        x += m_buttons[id]->width();
    }
}

void TLocalPlayToolDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect c = rect();
    // Covers the whole strip, so it must be drawn before the middle and right images that lie over
    // it.
    DrawImageInRect(&painter, c, false, &m_left);
    const int midLeft = c.right() + 1 - 270;
    DrawImageInRect(&painter, QRect(midLeft, c.top(), m_mid.width(), c.height()), false, &m_mid);
    // The right image fills whatever remains: at width 1000 the middle one starts at 730, and this
    // one runs from its end to 1000.
    const int rightLeft = midLeft + m_mid.width();
    DrawImageInRect(&painter, QRect(rightLeft, c.top(), c.right() + 1 - rightLeft, c.height()), false, &m_right);
}

void TLocalPlayToolDlg::keyPressEvent(QKeyEvent* event) {
    // A panel, not a dialog: Enter and Escape never close anything.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    // The base class ignores keys it does not use, so they pass to the parent widget; the keys
    // returned on above stay accepted and stop here.
    QWidget::keyPressEvent(event);
}
