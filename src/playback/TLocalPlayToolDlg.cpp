/*
 * Builds the play bar, turns clicks and slider messages into calls on the player view or the main
 * window, and paints the background and time text itself. The constructor creates sliders and
 * buttons before its first SetState, which works on both. Button clicks and tool menu choices meet
 * in OnCommand by control id, while slider moves arrive through OnMessage. The bar's height and
 * the places of its controls both come from LayoutForWidth, and resizeEvent also stores the
 * rectangle that SetTimeText refreshes and paintEvent draws in.
 */
#include "playback/TLocalPlayToolDlg.h"

#include "Style/CBitmapSlider.h"
#include "playback/CAboutDlg.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/CFileListDlg.h"
#include "playback/CImageDlg.h"
#include "playback/CKVMediaSlider.h"
#include "playback/CKVPlayerView.h"
#include "playback/CPngButton.h"
#include "playback/PlayBarLogic.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TDlgConfig.h"
#include "playback/TRemoteRecordQueryDlg.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

namespace quaylet {

namespace {

// One row per button; CreateButtons uses the id as map key, object name and command alike, so ids
// have to be unique.
struct BarButton {
    int controlId;
    const char* picture;
    int tooltip;  // 0 for none
};
// playback-text-ids: 10062 10063 10064 10065 10066 10067 10068 10069 10070 10071 10072 10073 10074 10075
constexpr BarButton kBarButtons[] = {
    {TLocalPlayToolDlg::kPlay, "PlayBack_Play.png", 10069},
    {TLocalPlayToolDlg::kPause, "PlayBack_Pause.png", 10068},
    {TLocalPlayToolDlg::kStop, "PlayBack_Stop.png", 10065},
    {TLocalPlayToolDlg::kSingleFrame, "PlayBack_OneByOne.png", 10067},
    {TLocalPlayToolDlg::kCapture, "PlayBack_Capture.png", 10066},
    {TLocalPlayToolDlg::kDownload, "PlayBack_Down.png", 0},
    {TLocalPlayToolDlg::kClip, "PlayBack_RecCut.png", 10073},
    {TLocalPlayToolDlg::kSound, "PlayBack_Sound.png", 10070},
    {TLocalPlayToolDlg::kOneWindow, "PlayBack_One.png", 10062},
    {TLocalPlayToolDlg::kFourWindows, "PlayBack_Four.png", 10063},
    {TLocalPlayToolDlg::kFullScreen, "PlayBack_Max.png", 10064},
    {TLocalPlayToolDlg::kStopAll, "PlayBack_StopAll.png", 10074},
    {TLocalPlayToolDlg::kFoldQuery, "Playback_ViewLeft.png", 10071},
    {TLocalPlayToolDlg::kFoldList, "PlayBack_FileListDown.png", 10072},
    {TLocalPlayToolDlg::kToolMenu, "PlayBack_Tool.png", 10075},
};

// The picture names as literals of their own, so the skin check finds each one.
QString BarPicture(const char* name) { return PlaybackSkinFile(QString::fromLatin1(name)); }

// Size of a button whose picture failed to load, and the button size the layout reckons with.
constexpr QSize kButtonSize(25, 25);

}  // namespace

TLocalPlayToolDlg::TLocalPlayToolDlg(CKVPlayerView* view) : QWidget(view), m_view(view) {
    setObjectName(QStringLiteral("TLocalPlayToolDlg"));
    m_timeLine = new CKVMediaSlider(this, kTimeLine);
    m_timeLine->setObjectName(QString::number(kTimeLine));
    // Positions run from 0 to 100 whatever the length of the recording; HoverTimeText needs the
    // window's total seconds to turn one into a time.
    m_timeLine->SetRange(0, 100);
    m_timeLine->SetPos(0);
    m_timeLine->SetMargins(2, 2, 3);
    m_timeLine->Enable(true);
    CreateSliders();
    CreateButtons();
    // Each background piece is loaded only when the one before it loaded.
    if (m_left.load(PlaybackSkinFile(QStringLiteral("PreviewBar_Left.png"))) &&
        m_mid.load(PlaybackSkinFile(QStringLiteral("PreviewBar_Mid.png"))))
        m_right.load(PlaybackSkinFile(QStringLiteral("PreviewBar_Right.png")));
    m_timeStatic = new QLabel(m_strTime, this);
    m_timeStatic->setObjectName(QStringLiteral("1002"));
    m_timeStatic->hide();
    // The button is hidden but stays in the map, because SetState and resizeEvent still address
    // it.
    m_buttons[kDownload]->hide();
    // This asks the view for DeviceResultsMarked, so the view has to be able to answer while the
    // bar is being constructed.
    SetState(kPlayBarIdle);
}

void TLocalPlayToolDlg::CreateButtons() {
    for (const BarButton& b : kBarButtons) {
        auto* button = new CPngButton(this, b.controlId);
        button->setObjectName(QString::number(b.controlId));
        // Without its picture the button gets the standard size, so it keeps an area that can be
        // clicked.
        if (!button->LoadImage(BarPicture(b.picture))) button->resize(kButtonSize);
        if (b.tooltip) button->SetToolTipText(GetPlaybackText(b.tooltip));
        // The lambda keeps a copy of the id, as the loop's reference ends with each round.
        const int id = b.controlId;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons.insert(b.controlId, button);
    }
}

void TLocalPlayToolDlg::CreateSliders() {
    m_speed = new CBitmapSlider(this, kSpeedSlider);
    m_speed->setObjectName(QString::number(kSpeedSlider));
    m_speed->LoadChannelBitmaps(PlaybackSkinFile(QStringLiteral("PlaySpeedChannel.bmp")),
                                PlaybackSkinFile(QStringLiteral("APlaySpeedChannel.bmp")));
    m_speed->LoadThumbBitmaps(PlaybackSkinFile(QStringLiteral("PlaySpeedThumb.bmp")),
                              PlaybackSkinFile(QStringLiteral("APlaySpeedThumb.bmp")),
                              PlaybackSkinFile(QStringLiteral("DPlaySpeedThumb.bmp")), true);
    m_speed->m_marginLeft = 15;
    m_speed->m_marginRight = 1;
    m_speed->SetRange(0, 60);
    // The thumb starts in the middle of the 0 to 60 range; moves by the user are snapped later in
    // OnSpeedSlider.
    m_speed->SetPos(30);
    m_speed->Enable(true);
    m_soundSlider = new CBitmapSlider(this, kSoundSlider);
    m_soundSlider->setObjectName(QString::number(kSoundSlider));
    m_soundSlider->LoadChannelBitmaps(PlaybackSkinFile(QStringLiteral("PlaySoundChannel.bmp")),
                                      PlaybackSkinFile(QStringLiteral("APlaySoundChannel.bmp")));
    m_soundSlider->LoadThumbBitmaps(PlaybackSkinFile(QStringLiteral("PlaySoundThumb.bmp")),
                                    PlaybackSkinFile(QStringLiteral("APlaySoundThumb.bmp")),
                                    PlaybackSkinFile(QStringLiteral("DPlaySoundThumb.bmp")), true);
    m_soundSlider->m_marginLeft = 15;
    m_soundSlider->m_marginRight = 4;
    m_soundSlider->m_marginTop = 4;
    m_soundSlider->SetRange(0, 100);
    m_soundSlider->SetPos(50);
    m_soundSlider->Enable(true);
    // A slider left tiny after the picture loading gets 100 x 30 here. It has to happen before the
    // first layout, which takes the sliders' actual sizes.
    for (CBitmapSlider* slider : {m_speed, m_soundSlider})
        if (slider->width() < 20 || slider->height() < 10) slider->resize(100, 30);
}

void TLocalPlayToolDlg::MarkButton(int controlId, bool on) {
    // Button gives null for an id that is not in the map, so marking an unknown control does
    // nothing.
    if (CPngButton* button = Button(controlId)) {
        button->SetFontWeight(on ? 700 : 400);
        button->SetCheckedLook(on);
    }
}

void TLocalPlayToolDlg::SetState(int state) {
    // The enable flags depend on the state and on whether device results are marked. An unknown
    // state yields no flags, and the return keeps both the old state and the buttons as they were.
    const std::optional<PlayBarEnables> e = PlayBarStateEnables(state, m_view->DeviceResultsMarked());
    if (!e) return;
    m_nState = state;
    m_buttons[kPlay]->setEnabled(e->play);
    m_buttons[kPause]->setEnabled(e->pause);
    m_buttons[kStop]->setEnabled(e->stop);
    m_buttons[kSingleFrame]->setEnabled(e->singleFrame);
    m_buttons[kCapture]->setEnabled(e->capture);
    m_buttons[kDownload]->setEnabled(e->download);
    m_buttons[kClip]->setEnabled(e->clip);
    m_speed->Enable(e->speed);
    m_buttons[kSound]->setEnabled(e->sound);
}

void TLocalPlayToolDlg::SetTimeText(const QString& text) {
    m_strTime = text;
    m_timeStatic->setText(text);
    // Only the time's rectangle is repainted, which keeps frequent time updates from redrawing the
    // whole bar. Before the first resize that rectangle is still empty.
    update(m_rcTime);
}

void TLocalPlayToolDlg::OnCommand(int controlId) {
    switch (controlId) {
    case kPlay: m_view->OnPlay(); break;
    case kPause: m_view->OnPause(); break;
    case kStop:
        m_view->OnStop();
        // These buttons can carry a mark from an earlier command, and stopping takes it off all
        // three.
        for (int id : {kSound, kClip, kSingleFrame}) MarkButton(id, false);
        break;
    case kStopAll: m_view->OnStopAll(); break;
    case kSingleFrame: m_view->OnSingleFrame(); break;
    case kCapture: m_view->OnCapture(); break;
    case kClip: m_view->OnClip(); break;
    case kSound: m_view->OnSound(); break;
    case kOneWindow:
        // Both split buttons send the same toggle message, so the window count decides whether it
        // is due. With one window already shown, another click here must send nothing or it would
        // split the view again.
        if (m_view->WindowCount() > 1) PostMsg(m_view, WM_PLAYWND_TOGGLE_SPLIT, WPARAM(m_view->SelectedIndex()), 0);
        break;
    case kFourWindows:
        if (m_view->WindowCount() != 4) PostMsg(m_view, WM_PLAYWND_TOGGLE_SPLIT, WPARAM(m_view->SelectedIndex()), 0);
        break;
    case kFullScreen: ToggleFullScreen(); break;
    case kFoldQuery: FoldQueryPanel(); break;
    case kFoldList: FoldListArea(); break;
    case kToolMenu: ShowToolMenu(); break;
    case kSettings:
        // The settings dialog reads its folders from the main window in its constructor, hence the
        // check before it is built.
        if (CDlgPlayBackX* main = m_view->MainWindow()) TDlgConfig(main, this).exec();
        break;
    case kAbout: CAboutDlg(this).exec(); break;
    default: break;  // the download button does nothing
    }
}

LPARAM TLocalPlayToolDlg::OnMessage(const MsgEvent& msg) {
    // The slider messages carry the control id in wParam and the position in lParam; other
    // messages and controls fall through and return 0.
    const int control = int(msg.wParam()), position = int(msg.lParam());
    if (msg.message() == WM_SLIDER_POS_CHANGED && control == kSpeedSlider) OnSpeedSlider(position);
    else if (msg.message() == WM_SLIDER_POS_CHANGED && control == kTimeLine) m_view->SeekSelected(position);
    else if (msg.message() == WM_SLIDER_HOVER_POS && control == kTimeLine) OnHover(position);
    return 0;
}

void TLocalPlayToolDlg::OnSpeedSlider(int position) {
    const int snapped = SnapSpeedPosition(position);
    // The thumb is put on the snapped position before the view is told, so what the bar shows and
    // the speed passed on belong together.
    m_speed->SetPos(snapped);
    m_view->OnSpeed(SpeedCodeOfPosition(snapped), snapped);
}

void TLocalPlayToolDlg::OnHover(int position) {
    const CImageDlg* window = m_view->SelectedWindow();
    // With no window selected, or an idle one, the tip is cleared and the total length is not
    // asked for.
    m_strTimeTip = (!window || window->IsIdle()) ? QString() : HoverTimeText(position, window->GetTotalSeconds());
    m_timeLine->setToolTip(m_strTimeTip);
    // The tip is shown at once so it follows the mouse; setToolTip alone would wait for the next
    // hover. The underMouse test keeps it from popping up after the pointer has left.
    if (m_timeLine->underMouse()) QToolTip::showText(QCursor::pos(), m_strTimeTip, m_timeLine);
}

void TLocalPlayToolDlg::ToggleFullScreen() {
    CDlgPlayBackX* main = m_view->MainWindow();
    if (!main) return;
    // The target is the opposite of the main window's present mode, so the bar keeps no flag of
    // its own. Both fold buttons are disabled while the player fills the screen.
    const bool goFull = !main->PlayerFullScreen();
    m_buttons[kFoldQuery]->setEnabled(!goFull);
    m_buttons[kFoldList]->setEnabled(!goFull);
    main->SetPlayerFullScreen(goFull);
}

// playback-text-ids: 10077 10071 10072
void TLocalPlayToolDlg::FoldQueryPanel() {
    CDlgPlayBackX* main = m_view->MainWindow();
    if (!main) return;
    // isHidden reports an explicit hide of the panel itself and is not affected by a hidden
    // parent. A shown panel gives fold = true: the button is marked, its tip becomes text 10077
    // and the panel is hidden.
    const bool fold = !main->QueryPanel()->isHidden();
    MarkButton(kFoldQuery, fold);
    m_buttons[kFoldQuery]->SetToolTipText(GetPlaybackText(fold ? 10077 : 10071));
    main->ShowQueryPanel(!fold);
}

void TLocalPlayToolDlg::FoldListArea() {
    CDlgPlayBackX* main = m_view->MainWindow();
    if (!main) return;
    // Only the file list tells whether the list area is shown.
    const bool fold = !main->FileList()->isHidden();
    MarkButton(kFoldList, fold);
    m_buttons[kFoldList]->SetToolTipText(GetPlaybackText(fold ? 10077 : 10072));
    main->ShowListArea(!fold);
}

// playback-text-ids: 10075 10104
void TLocalPlayToolDlg::ShowToolMenu() {
    QMenu menu(this);
    // Each action carries a control id as its data, so a menu choice runs through OnCommand just
    // like a button click.
    menu.addAction(GetPlaybackText(10075))->setData(int(kSettings));
    menu.addAction(GetPlaybackText(10104))->setData(int(kAbout));
    CPngButton* tool = m_buttons[kToolMenu];
    // The menu opens at the button's lower left corner. exec returns null when it is dismissed,
    // and then no command runs.
    if (QAction* chosen = menu.exec(tool->mapToGlobal(QPoint(0, tool->height())))) OnCommand(chosen->data().toInt());
}

// Height and placement are worked out by the same call, so the height reported for a width always
// fits the rows resizeEvent will lay out.
PlayBarLayout TLocalPlayToolDlg::LayoutForWidth(int width) const {
    return LayOutPlayBar(QRect(0, 0, width, kHeight), PlayBarSizes{kButtonSize, m_speed->size(), m_soundSlider->size()});
}

int TLocalPlayToolDlg::HeightForWidth(int width) const { return LayoutForWidth(width).height; }

void TLocalPlayToolDlg::resizeEvent(QResizeEvent*) {
    const PlayBarLayout l = LayoutForWidth(width());
    m_timeLine->setGeometry(l.timeLine);
    // The order here has to match the order of rightGroup, because the two are paired by index;
    // the same holds for the row array and playRow below.
    const int right[] = {kToolMenu, kStopAll, kOneWindow, kFourWindows, kFullScreen, kFoldQuery};
    for (int i = 0; i < 6; ++i) m_buttons[right[i]]->move(l.rightGroup[i].topLeft());
    m_buttons[kFoldList]->move(l.foldList.topLeft());
    m_buttons[kSound]->move(l.sound.topLeft());
    m_soundSlider->move(l.soundSlider.topLeft());
    const int row[] = {kPlay, kPause, kStop, kClip, kCapture, kDownload};
    for (int i = 0; i < 6; ++i) m_buttons[row[i]]->move(l.playRow[i].topLeft());
    m_speed->move(l.speedSlider.topLeft());
    // The time has no visible widget of its own, so its place is remembered for painting.
    m_rcTime = l.timeText;
    m_buttons[kSingleFrame]->move(l.singleFrame.topLeft());
}

void TLocalPlayToolDlg::TileImage(QPainter& painter, const QImage& image, QRect area) {
    // The image width is the step of the loop below, so a width of zero would keep it from ending.
    if (image.isNull() || image.width() <= 0) return;
    // Copies run from the left edge until the area is covered: a 30-pixel image in a 100-pixel
    // area is drawn at 0, 30, 60 and 90. The last one may reach past the area, which is left to
    // clipping or later painting.
    for (int x = area.left(); x < area.left() + area.width(); x += image.width())
        painter.drawImage(QRect(x, area.top(), image.width(), area.height()), image);
}

void TLocalPlayToolDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(82, 82, 82));
    // The left piece is tiled over the whole bar first; the other two pieces then cover its right
    // end.
    TileImage(painter, m_left, rect());
    // The middle piece starts 300 pixels from the right edge. On an 800-pixel bar with a 40-pixel
    // middle piece it covers 500 to 539, and the right piece fills the 260 pixels from 540 on.
    const int midLeft = width() - 300;
    if (!m_mid.isNull()) {
        painter.save();
        painter.setClipRect(QRect(midLeft, 0, m_mid.width(), height()));
        TileImage(painter, m_mid, QRect(midLeft, 0, m_mid.width(), height()));
        painter.restore();
    }
    TileImage(painter, m_right, QRect(midLeft + m_mid.width(), 0, width() - midLeft - m_mid.width(), height()));
    painter.setPen(Qt::white);
    // The text comes last so that no background piece covers it.
    painter.drawText(m_rcTime, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_strTime);
}

void TLocalPlayToolDlg::keyPressEvent(QKeyEvent* event) {
    // A panel, not a dialog: Enter and Escape must not reach the playback window and close it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

}  // namespace quaylet
