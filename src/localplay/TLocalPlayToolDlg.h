#pragma once
// The 38-px strip of buttons and sliders above the time bar: play, pause, stop, single frame,
// clip, capture for the selected player window; stop all, one or four windows and full screen
// for the manager. The player windows keep its buttons and sliders in step through SetToolState
// and the controls below.
#include "platform/Messages.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <map>

class CBitmapSlider;
class CPngButton;
class TLocalPlayMngDlg;

namespace LocalPlayTool {
constexpr int kSound = 43201;
constexpr int kPause = 43202;
constexpr int kPlay = 43203;
constexpr int kOneByOne = 43204;
constexpr int kStopAll = 43205;
constexpr int kCapture = 43206;
constexpr int kDownload = 43207;
constexpr int kRecCut = 43208;
constexpr int kOneWindow = 43209;
constexpr int kFourWindows = 43210;
constexpr int kFullScreen = 43211;
constexpr int kSoundSlider = 43212;
constexpr int kSpeedSlider = 43213;
constexpr int kStop = 43219;
}  // namespace LocalPlayTool

// Dialog units of the program's dialog font to pixels (4 horizontal and 8 vertical units to a
// character cell of 6 x 13 pixels).
QRect DialogUnitsToPixels(const QRect& units);

class TLocalPlayToolDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    TLocalPlayToolDlg(TLocalPlayMngDlg* manager, QWidget* parent);

    void SetToolState(int state);
    int ToolState() const { return m_state; }

    CPngButton* Button(int id) const;
    CBitmapSlider& SpeedSlider() const { return *m_speedSlider; }
    CBitmapSlider& SoundSlider() const { return *m_soundSlider; }
    bool m_bFullScreen = false;

    // A button's click, as the framework routes it.
    void OnCommand(int id);
    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateSliders();
    void CreateButtons();
    void OnSpeedSlider(int position);
    void OnSoundButton();
    void OnFullScreen();

    TLocalPlayMngDlg* m_manager;
    std::map<int, CPngButton*> m_buttons;
    CBitmapSlider* m_speedSlider = nullptr;
    CBitmapSlider* m_soundSlider = nullptr;
    QImage m_left, m_mid, m_right;
    int m_state = 0;
};
