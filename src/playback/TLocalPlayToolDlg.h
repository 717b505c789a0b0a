#pragma once
// The play bar under the player windows: the time line, the play controls, the speed and sound
// sliders, the split and full-screen buttons, the buttons that fold the query panel and the list
// area away, and the tool menu with the settings and about dialogs. Its commands act on the player
// view's selected window; the view sets its state and time text.
#include "platform/Messages.h"

#include <QtCore/QMap>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class CBitmapSlider;
class QLabel;
class QPainter;

namespace quaylet {

class CKVMediaSlider;
class CKVPlayerView;
struct PlayBarLayout;
class CPngButton;

class TLocalPlayToolDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    enum Control {
        kSound = 1057, kPause = 1058, kPlay = 1059, kStop = 1060, kSingleFrame = 1061, kStopAll = 1062,
        kCapture = 1063, kDownload = 1064, kClip = 1065, kOneWindow = 1066, kFourWindows = 1067,
        kFullScreen = 1068, kSpeedSlider = 1069, kSoundSlider = 1070, kFoldQuery = 1083, kFoldList = 1085,
        kToolMenu = 1088, kTimeLine = 1006, kSettings = 32827, kAbout = 32830
    };
    static constexpr int kHeight = 65;  // one row of controls under the time line

    explicit TLocalPlayToolDlg(CKVPlayerView* view);

    void OnCommand(int controlId);
    // 0 idle, 2 playing, 3 single frame, 4 paused; other values change nothing.
    void SetState(int state);
    int State() const { return m_nState; }
    void SetTimeText(const QString& text);
    const QString& TimeText() const { return m_strTime; }
    QRect TimeTextRect() const { return m_rcTime; }
    const QString& TimeLineTip() const { return m_strTimeTip; }

    CPngButton* Button(int controlId) const { return m_buttons.value(controlId); }
    CBitmapSlider* SpeedSlider() const { return m_speed; }
    CBitmapSlider* SoundSlider() const { return m_soundSlider; }
    CKVMediaSlider* TimeLine() const { return m_timeLine; }
    // Caption weight 700 marks a button as on, 400 as off.
    void MarkButton(int controlId, bool on);
    // The height the bar needs at a width: a narrow bar puts its controls on two rows.
    int HeightForWidth(int width) const;

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PlayBarLayout LayoutForWidth(int width) const;
    void CreateButtons();
    void CreateSliders();
    void OnSpeedSlider(int position);
    void OnHover(int position);
    void ToggleFullScreen();
    void FoldQueryPanel();
    void FoldListArea();
    void ShowToolMenu();
    void TileImage(QPainter& painter, const QImage& image, QRect area);

    CKVPlayerView* m_view;
    QMap<int, CPngButton*> m_buttons;
    CBitmapSlider* m_speed = nullptr;
    CBitmapSlider* m_soundSlider = nullptr;
    CKVMediaSlider* m_timeLine = nullptr;
    QLabel* m_timeStatic = nullptr;  // hidden: the bar draws the time itself; it carries the text for readers
    QImage m_left, m_mid, m_right;
    QString m_strTime = QStringLiteral("00:00/00:00");
    QString m_strTimeTip;
    QRect m_rcTime;
    int m_nState = 0;
};

}  // namespace quaylet
