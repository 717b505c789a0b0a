// The preview grid and its windows driven as the trees, the tool bar and the operator drive
// them, over channels whose device library only counts.
#include "LiveViewTestSupport.h"

#include "Style/CPngButton.h"
#include "foundation/DbAccess.h"
#include "liveview/PreviewSurface.h"
#include "liveview/PreviewWindowLayout.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

TEST_F(GridTest, ASecondRequestForTheSelectedWindowsChannelStopsIt) {
    FakeChannel* channel = AddChannel(1);
    SendMsg(grid.get(), WM_PLAY_IN_SELECTED_WINDOW, WPARAM(channel));
    CVideoPViewDlg* window = grid->GetWnd(0);
    ASSERT_EQ(window->CurrentChannel(), channel);
    EXPECT_EQ(channel->GetPlayWndIndex(), 0);
    EXPECT_EQ(channel->shownIn, window->VideoArea());
    EXPECT_EQ(window->StateText(), GetLangText(10891));

    SendMsg(grid.get(), WM_PLAY_IN_SELECTED_WINDOW, WPARAM(channel));
    EXPECT_EQ(window->CurrentChannel(), nullptr);
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(channel->stops, 1);
    EXPECT_EQ(channel->GetPlayWndIndex(), -1);
    EXPECT_EQ(window->TitleText(), GetLangText(10098) + "1");
}

TEST_F(GridTest, AChannelMovesToTheSelectedWindowWithoutReconnecting) {
    FakeChannel* channel = AddChannel(1);
    grid->PlayInSelectedWindow(channel);
    grid->SelectWnd(5);
    EXPECT_EQ(GetSelectedPreviewWnd(), grid->GetWnd(5));
    grid->PlayInSelectedWindow(channel);
    EXPECT_EQ(channel->starts, 1);
    EXPECT_EQ(channel->stops, 0);
    EXPECT_EQ(grid->GetWnd(0)->CurrentChannel(), nullptr);
    EXPECT_EQ(grid->GetWnd(5)->CurrentChannel(), channel);
    EXPECT_EQ(channel->shownIn, grid->GetWnd(5)->VideoArea());
    EXPECT_EQ(channel->GetPlayWndIndex(), 5);
    EXPECT_EQ(grid->GetWnd(5)->StateText(), QString());  // shown at once as linked
    // A direct play elsewhere (restore, tour) also takes it away from the window that held it.
    EXPECT_EQ(grid->GetWnd(2)->PlayChannel(channel), 1);
    EXPECT_EQ(grid->GetWnd(5)->CurrentChannel(), nullptr);
    EXPECT_EQ(grid->WndOfChannel(channel), grid->GetWnd(2));
}

TEST_F(GridTest, AFailedStartLeavesTheWindowIdleAndARefusalChangesNothing) {
    FakeChannel* channel = AddChannel(1);
    channel->failStart = true;
    EXPECT_EQ(grid->GetWnd(0)->PlayChannel(channel), 0);
    EXPECT_EQ(grid->GetWnd(0)->CurrentChannel(), nullptr);
    EXPECT_EQ(channel->GetPlayWndIndex(), -1);
    EXPECT_FALSE(grid->GetWnd(0)->Button(IDC_PREVIEW_CLOSE)->isEnabled());

    GetLiveViewHooks().userRight = [] { return 0u; };
    channel->failStart = false;
    EXPECT_EQ(grid->GetWnd(0)->PlayChannel(channel), 0);
    EXPECT_EQ(channel->starts, 1);
    EXPECT_EQ(boxes, QStringList{GetLangText(10616)});
    EXPECT_EQ(grid->GetWnd(0)->PlayChannel(nullptr), 0);
}

TEST_F(GridTest, SwappingMovesTheSoundOwnerAndAnotherToggleSwitchesItOff) {
    FakeChannel* a = AddChannel(1);
    FakeChannel* b = AddChannel(2);
    grid->GetWnd(0)->PlayChannel(a);
    grid->GetWnd(1)->PlayChannel(b);
    grid->GetWnd(0)->OnCommand(IDC_PREVIEW_SOUND);  // posted: the grid switches after the click
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->SoundOwner(), 0);
    EXPECT_EQ(a->audio, 1);

    CVideoPViewDlg* moved = grid->GetWnd(0);
    const QRect target = grid->GetWnd(5)->m_RectWnd;
    grid->SwapWindows(0, 5);
    EXPECT_EQ(grid->GetWnd(5), moved);
    EXPECT_EQ(moved->GetIndex(), 5);
    EXPECT_EQ(moved->geometry(), target);
    EXPECT_EQ(a->GetPlayWndIndex(), 5);
    EXPECT_EQ(grid->SoundOwner(), 5);
    EXPECT_EQ(grid->SelectedIndex(), 5);
    EXPECT_EQ(grid->GetWnd(0)->TitleText(), GetLangText(10098) + "1");  // the idle window took index 0

    grid->OnToggleSound(0, 1);
    EXPECT_EQ(a->audio, 0);
    EXPECT_EQ(moved->SoundOn(), 0);
    EXPECT_EQ(b->audio, 1);
    EXPECT_EQ(grid->SoundOwner(), 1);
    // The owner's own toggle only switches it off.
    grid->OnToggleSound(1, 1);
    EXPECT_EQ(b->audio, 0);
    EXPECT_EQ(grid->SoundOwner(), -1);
    grid->SwapWindows(3, 3);  // the same window: nothing
    EXPECT_EQ(grid->GetWnd(3)->GetIndex(), 3);
}

TEST_F(GridTest, HitTestMissesTheMarginsAndTheHiddenWindows) {
    const QPoint origin = grid->mapToGlobal(QPoint(0, 0));
    // 16 windows of 200 x 150 in 800 x 600: window 0 spans 2..197.
    EXPECT_EQ(grid->HitTest(origin + QPoint(100, 75)), 0);
    EXPECT_EQ(grid->HitTest(origin + QPoint(199, 75)), -1);
    EXPECT_EQ(grid->HitTest(origin + QPoint(202, 75)), 1);
    EXPECT_EQ(grid->HitTest(origin + QPoint(100, 151)), -1);
    EXPECT_EQ(grid->HitTest(origin + QPoint(900, 75)), -1);
    grid->GetWnd(0)->ToggleSingleWindow();
    EXPECT_EQ(grid->HitTest(origin + QPoint(199, 75)), 0);  // one window covers the grid
    EXPECT_EQ(grid->GetWnd(0)->geometry(), QRect(2, 2, 796, 596));
    EXPECT_FALSE(grid->GetWnd(1)->isVisible());
}

TEST_F(GridTest, ALayoutChangeSelectsWindowZeroAndHidesTheRestWhileTheyPlay) {
    FakeChannel* channel = AddChannel(1);
    grid->GetWnd(9)->PlayChannel(channel);
    grid->SelectWnd(9);
    grid->GetWnd(9)->ToggleSingleWindow();
    grid->ChangeLayout(4, 0);
    EXPECT_FALSE(grid->IsSingleWindow());
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(GetSelectedPreviewWnd(), grid->GetWnd(0));
    for (int i = 0; i < kPreviewWindowCount; ++i) EXPECT_EQ(grid->GetWnd(i)->isVisible(), i < 4) << i;
    EXPECT_TRUE(grid->GetWnd(9)->IsPlaying());
    EXPECT_EQ(grid->GetWnd(3)->geometry(), QRect(402, 302, 396, 296));
    grid->SelectWnd(4);  // not shown in this layout
    EXPECT_EQ(grid->SelectedIndex(), 0);
    grid->ChangeLayout(5, 0);  // not a layout: refused
    EXPECT_EQ(grid->WindowCount(), 4);
}

TEST_F(GridTest, TheLayoutIsSavedAndRestoredInWindowOrder) {
    bool saveSetting = true;
    int remembered = 0;
    GetLiveViewHooks().saveLayoutSetting = [&] { return saveSetting; };
    GetLiveViewHooks().rememberWindowCount = [&](int count) { remembered = count; };
    FakeChannel* channels[3] = {AddChannel(1), AddChannel(2), AddChannel(3)};
    const int windows[3] = {7, 0, 3};
    for (int i = 0; i < 3; ++i) grid->GetWnd(windows[i])->PlayChannel(channels[i]);
    grid->SaveLayout();
    EXPECT_EQ(remembered, 16);
    Recordset rows = OpenRecordset("SELECT * FROM [WndMng] order by WndID asc");
    QStringList saved;
    for (; !rows.IsEOF(); rows.MoveNext())
        saved << VariantToString(rows.Field("WndIndex")) + ":" + VariantToString(rows.Field("PreID"));
    EXPECT_EQ(saved, (QStringList{"0:2", "3:3", "7:1"}));
    grid->StopAll();
    for (FakeChannel* channel : channels) EXPECT_FALSE(channel->connected);

    // A new grid (the next start) plays the same channels in the same windows.
    grid.reset();
    grid = std::make_unique<CVideoMngDlg>();
    grid->resize(800, 600);
    SendMsg(grid.get(), WM_RESTORE_LAYOUT);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grid->GetWnd(windows[i])->CurrentChannel(), channels[i]) << i;

    // A saved channel that is gone is skipped; with the setting off the table is only emptied.
    ExecuteSQL("insert into WndMng(WndIndex,PreType,PreID) values('9','0','77')");
    ExecuteSQL("insert into WndMng(WndIndex,PreType,PreID) values('99','0','1')");
    grid->LoadLayout();
    EXPECT_EQ(grid->GetWnd(9)->CurrentChannel(), nullptr);
    saveSetting = false;
    grid->SaveLayout();
    EXPECT_EQ(GetTableRowCount("WndMng"), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(GridTest, LinkAndRecordStatesReachTheWindowThatShowsTheChannel) {
    FakeChannel* channel = AddChannel(1);
    int toggles = 0;
    GetLiveViewHooks().toggleChannelRecord = [&](CIDevice*) {
        ++toggles;
        channel->recording = channel->recording ? 0 : 5;
    };
    grid->SelectWnd(2);
    grid->PlayInSelectedWindow(channel);
    CVideoPViewDlg* window = grid->GetWnd(2);
    EXPECT_EQ(window->TitleText(), "Gate-Ch1");
    EXPECT_TRUE(window->Button(IDC_PREVIEW_CLOSE)->isEnabled());
    EXPECT_FALSE(window->Button(IDC_PREVIEW_RECORD)->isEnabled());
    SetChannelPreviewState(channel, 5, 1);
    EXPECT_EQ(window->StateText(), QString());
    EXPECT_TRUE(window->Button(IDC_PREVIEW_RECORD)->isEnabled());

    window->OnCommand(IDC_PREVIEW_RECORD);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(window->IsRecordShown());
    EXPECT_TRUE(window->Button(IDC_PREVIEW_RECORD)->IsChecked());
    SetChannelPreviewState(channel, 6, 0);  // the frame says the file ended
    EXPECT_FALSE(window->IsRecordShown());
    SetChannelPreviewState(channel, 6, 1);
    EXPECT_EQ(window->StateText(), QString());  // the mark never touches the state text
    // The link goes down while recording shows: the recording is the channel's and goes on, and
    // the mark keeps saying so.
    SetChannelPreviewState(channel, 3, 0);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(window->IsRecordShown());
    EXPECT_EQ(window->StateText(), GetLangText(10892));
    SetChannelPreviewState(channel, 9, 0);
    EXPECT_EQ(window->StateText(), GetLangText(10894));
    SetChannelPreviewState(channel, 7, 1);
    EXPECT_EQ(window->StateText(), GetLangText(10894));

    // A channel under a recording plan is not switched by hand.
    channel->SetRecScheduleID(4);
    window->ToggleRecord();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(boxes, QStringList{GetLangText(10887)});
}

TEST_F(GridTest, StreamTypeRestoreLevelsAndSnapshotsFollowTheWindow) {
    ExecuteSQL("insert into ChannelMng (ChannelID, DevID, ChNo, ChName, StreamType) values (1, 1, 1, 'Ch1', '0')");
    FakeChannel* channel = AddChannel(1);
    CVideoPViewDlg* window = grid->GetWnd(0);
    window->SetRestoreFrameLevel(3);  // idle: ignored
    window->PlayChannel(channel);
    window->SetRestoreFrameLevel(3);
    window->SetRestoreFrameLevel(9);
    EXPECT_EQ(channel->restoreValues, std::vector<int>{20});
    EXPECT_EQ(window->RestoreFrameLevel(), 9);

    window->SetStreamType(0);  // the type it has: nothing
    EXPECT_EQ(channel->starts, 1);
    window->SetStreamType(1);
    EXPECT_EQ(channel->GetStreamType(), 1);
    EXPECT_EQ(channel->stops, 1);
    EXPECT_EQ(channel->starts, 2);
    EXPECT_EQ(window->RestoreFrameLevel(), 3);
    EXPECT_EQ(GetFieldWhere("ChannelMng", "StreamType", "ChannelID", 1), "1");

    channel->linked = false;
    EXPECT_EQ(window->CaptureSnapshot(), 0);
    EXPECT_EQ(boxes, QStringList{GetLangText(10664)});
}

TEST_F(GridTest, FullScreenTakesTheScreenAndEscapeBringsTheGridBack) {
    QWidget view;
    view.resize(1000, 700);
    grid->setParent(&view);
    grid->setGeometry(10, 20, 800, 600);
    view.show();
    grid->show();
    grid->SetFullScreen(1);
    ASSERT_TRUE(grid->IsFullScreen());
    QWidget* popup = grid->parentWidget();
    ASSERT_NE(popup, &view);
    EXPECT_TRUE(popup->isWindow());
    EXPECT_EQ(grid->geometry(), QRect(QPoint(0, 0), popup->size()));
    EXPECT_EQ(popup->geometry(), QGuiApplication::primaryScreen()->geometry());
    grid->SetFullScreen(1);  // already on: nothing
    EXPECT_EQ(grid->parentWidget(), popup);

    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_TRUE(grid->IsFullScreen());
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(grid->IsFullScreen());
    EXPECT_EQ(grid->parentWidget(), &view);
    EXPECT_EQ(grid->geometry(), QRect(10, 20, 800, 600));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(popup->isVisible());
    grid->setParent(nullptr);  // the fixture deletes the grid
}

namespace {
int PixelsNear(const QImage& image, const QRect& area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12 &&
                     qAbs(c.blue() - colour.blue()) < 12;
        }
    return count;
}
}  // namespace

// The state text is orange on a black box, the title white in the strip; the picture record is
// read when the link comes up and kept until the next link-up. Screenshot for a look by eye.
TEST_F(GridTest, TitleStateTextAndThePictureRecordOfLinkUp) {
    FakeChannel* channel = AddChannel(1);
    grid->SelectWnd(0);
    grid->PlayInSelectedWindow(channel);
    CVideoPViewDlg* window = grid->GetWnd(0);
    ASSERT_EQ(window->StateText(), GetLangText(10891));
    const QImage shot = window->grab().toImage();
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    shot.save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/preview_title_state.png"));
    const QRect video = window->VideoArea()->geometry();
    EXPECT_GT(PixelsNear(shot, video, QColor(255, 142, 0)), 10);
    const PreviewWindowLayout layout = LayOutPreviewWindow(window->rect(), true);
    EXPECT_GT(PixelsNear(shot, layout.title, Qt::white), 10);

    EXPECT_EQ(window->PictureRecord().width, 0);  // nothing read before the link is up
    SetChannelPreviewState(channel, 5, 1);
    EXPECT_EQ(window->PictureRecord().width, 1280);
    EXPECT_EQ(window->PictureRecord().height, 720);
    channel->picture = QSize(640, 360);
    EXPECT_EQ(window->PictureRecord().width, 1280);
    SetChannelPreviewState(channel, 5, 1);
    EXPECT_EQ(window->PictureRecord().width, 640);
}

// The picture starts in the title strip's lowest rows: a title whose underscores or descenders
// reached down there lost them ("NVR_127.0.0.1_20354" read "NVR 127.0.0.1 20354"). The same
// title with spaces must look different, and no ink may stand where the picture covers it.
TEST_F(GridTest, TitleUnderscoresStayAboveThePicture) {
    FakeChannel* underscores = AddChannel(1);
    FakeChannel* spaces = AddChannel(2);
    underscores->SetName(QStringLiteral("NVR_127.0.0.1_20354"));
    spaces->SetName(QStringLiteral("NVR 127.0.0.1 20354"));
    grid->ChangeLayout(4, 0);  // wide enough for the whole title
    grid->SelectWnd(0);
    grid->PlayInSelectedWindow(underscores);
    grid->SelectWnd(1);
    grid->PlayInSelectedWindow(spaces);
    CVideoPViewDlg* first = grid->GetWnd(0);
    CVideoPViewDlg* second = grid->GetWnd(1);
    ASSERT_EQ(first->size(), second->size());
    ASSERT_TRUE(first->TitleText().endsWith(QStringLiteral("NVR_127.0.0.1_20354")));
    const PreviewWindowLayout layout = LayOutPreviewWindow(first->rect(), true);
    const QImage withUnderscores = first->grab(layout.strip).toImage();
    const QImage withSpaces = second->grab(layout.strip).toImage();
    EXPECT_NE(withUnderscores, withSpaces) << "the underscores of the title are not to be seen";
    EXPECT_LE(layout.title.bottom(), first->VideoArea()->geometry().top() - 1);
}
