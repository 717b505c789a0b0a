#include "SkinTable.h"

namespace {
constexpr QRgb kNoKey = 0;
constexpr QRgb kTreeMask = 0xFFCDCDCF;  // RGB(205, 205, 207): mask colour of the tree icon strips
constexpr QRgb kMagenta = 0xFFFF00FF;   // RGB(255, 0, 255): transparent colour of slider thumbs

// Icons of the device trees, by index: 0 area, 1 device, 2 IP camera off line, 3 IP camera,
// 4 channel, 5 channel with live video, 6 channel off line, 7 channel recording, 8 alarm,
// 9 map, 10 root, 11 group, 12 channel re-linking.
constexpr const char* kTreeIcons =
    "area;device;camera_off;camera;channel;channel_live;channel_off;channel_rec;alarm;map;root;group;channel_wait";
}  // namespace

const std::vector<SkinImage>& SkinImages() {
    static const std::vector<SkinImage> images = {
        // Skinned dialogs: backgrounds are stretched over the dialog, so their size is the design size.
        {"vista/Login_background_Vista.png", 578, 365, SkinLook::DialogBackground, 1, kNoKey, "64"},
        {"vista/Psw_normal_en.png", 578, 365, SkinLook::DialogBackground, 1, kNoKey, "8"},
        {"vista/ExitSoft_background.png", 578, 365, SkinLook::DialogBackground, 1, kNoKey, "64"},
        {"vista/UnlockChild_normal.png", 578, 365, SkinLook::DialogBackground, 1, kNoKey, "lock"},
        {"vista/DlgBG_background.png", 600, 400, SkinLook::PanelBackground, 1, kNoKey, ""},
        // Owner-drawn menu.
        {"MenuBK.bmp", 24, 32, SkinLook::MenuGutter, 1, kNoKey, ""},
        {"MenuCheck.bmp", 14, 14, SkinLook::MenuCheck, 1, kNoKey, ""},
        // Check-box ticks: white on the blue box, dark on the grey box of a disabled one.
        {"vista/CheckTick.png", 12, 12, SkinLook::CheckTick, 1, kNoKey, "#FFFFFF"},
        {"vista/CheckTickDisabled.png", 12, 12, SkinLook::CheckTick, 1, kNoKey, "#2A3440"},
        // Tree icon strips (18 x 18 for the device trees, 16 x 16 for the map tree).
        {"ImageList.bmp", 18 * 13, 18, SkinLook::IconStrip, 13, kTreeMask, kTreeIcons},
        {"ImageList2.bmp", 16 * 13, 16, SkinLook::IconStrip, 13, kTreeMask, kTreeIcons},
        // Live device tree: tiled background and the device section's header.
        {"ServerTreeBk.bmp", 64, 64, SkinLook::TreeTile, 1, kNoKey, ""},
        {"vista/DEV_disable_en.bmp", 260, 38, SkinLook::SectionHeader, 1, kNoKey, "device"},
        // Splash window.
        {"Splash.png", 520, 320, SkinLook::Splash, 1, kNoKey, ""},
        // Bitmap sliders: channels opaque and tiled, thumbs keyed on magenta.
        {"PlaySpeedChannel.bmp", 100, 30, SkinLook::SliderChannel, 1, kNoKey, ""},
        {"APlaySpeedChannel.bmp", 100, 30, SkinLook::SliderChannel, 1, kNoKey, "active"},
        {"PlaySpeedThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, ""},
        {"APlaySpeedThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "active"},
        {"DPlaySpeedThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "disabled"},
        {"PlaySoundChannel.bmp", 100, 30, SkinLook::SliderChannel, 1, kNoKey, ""},
        {"APlaySoundChannel.bmp", 100, 30, SkinLook::SliderChannel, 1, kNoKey, "active"},
        {"PlaySoundThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, ""},
        {"APlaySoundThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "active"},
        {"DPlaySoundThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "disabled"},
        {"LightChannel.bmp", 160, 20, SkinLook::SliderChannel, 1, kNoKey, ""},
        {"ALightChannel.bmp", 160, 20, SkinLook::SliderChannel, 1, kNoKey, "active"},
        {"LightThumb.bmp", 12, 20, SkinLook::SliderThumb, 1, kMagenta, ""},
        // Image buttons: four frames of equal width (normal, hover, pressed, disabled).
        {"vista/close.png", 4 * 20, 20, SkinLook::ButtonStrip, 4, kNoKey, "close"},
        // Top tool bar: 38 x 38 buttons on a background tiled at its own width.
        {"vista/background_up.png", 64, 42, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"vista/CloseAlarm.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:bell_off"},
        {"vista/lock.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:lock"},
        {"vista/Basicset.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:gear"},
        {"vista/playback.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:playback"},
        {"vista/task.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:task"},
        {"vista/Group.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:group"},
        {"vista/dev.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:device"},
        {"vista/Emap.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:map"},
        {"vista/RemotePlay.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:remote"},
        {"vista/Advancedset.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:gear_plus"},
        {"vista/AlarmLog.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:list"},
        {"vista/alarm.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:bell"},
        {"vista/config.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:wrench"},
        {"vista/about.png", 4 * 38, 38, SkinLook::ButtonStrip, 4, kNoKey, "tool:info"},
        // Right accordion: copied 1:1 from the top-left corner, so tall enough for any screen.
        {"vista/right_normal_en.bmp", 220, 2160, SkinLook::PanelBackground, 1, kNoKey, "accordion"},
        // Operations section: header band and rows, copied 1:1; the hover bar under a row.
        {"vista/Menu_manageconfig_disable.bmp", 220, 150, SkinLook::SectionHeader, 1, kNoKey, "operations"},
        {"vista/Menu_manageconfig_nomal.bmp", 220, 205, SkinLook::SectionHeader, 1, kNoKey, "device"},
        {"vista/movedbutton.bmp", 216, 26, SkinLook::HoverBar, 1, kNoKey, ""},
        // Preview tool bar: background stretched over the bar; buttons fill the 71-pixel band.
        {"vista/PreviewTool.png", 880, 76, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"vista/Realtime.png", 4 * 120, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:gauge"},
        {"vista/Fullscreen.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:fullscreen"},
        {"vista/win1.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:1:"},
        {"vista/win4.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:2:"},
        {"vista/win6.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:3:0 0 1/0 0 2/3 4 5"},
        {"vista/win7.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:4:0 0 1 1/0 0 1 1/2 2 3 4/2 2 5 6"},
        {"vista/win8.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:4:0 0 0 1/0 0 0 2/0 0 0 3/4 5 6 7"},
        {"vista/win9.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:3:"},
        {"vista/win13.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:4:0 1 2 3/4 5 5 6/7 5 5 8/9 10 11 12"},
        {"vista/win16.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:4:"},
        {"vista/win20.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey,
         "tool:grid:6:0 0 0 1 1 1/0 0 0 1 1 1/0 0 0 1 1 1/2 3 4 5 6 7/8 9 10 11 12 13/14 15 16 17 18 19"},
        {"vista/win25.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:5:"},
        {"vista/win36.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:6:"},
        {"vista/win49.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:7:"},
        {"vista/win64.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:8:"},
        {"vista/PreviewMode.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:mode"},
        {"vista/CyclePause.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:pause"},
        {"vista/CycleContinue.png", 4 * 120, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:play"},
        {"vista/Videoquality.png", 4 * 40, 71, SkinLook::ButtonStrip, 4, kNoKey, "tool:quality"},
        // Preview windows: the idle picture and the title strip (stretched), and the strip's buttons.
        {"bg.bmp", 320, 240, SkinLook::PanelBackground, 1, kNoKey, "video"},
        {"PreViewTitle.bmp", 64, 16, SkinLook::PanelBackground, 1, kNoKey, "strip"},
        {"Preview_Close.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "close"},
        {"Preview_Capture.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "capture"},
        {"Preview_Record.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "record"},
        {"Preview_Sound.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "sound"},
        {"Preview_Zoom_In.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "zoom_out"},
        {"Preview_Zoom.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "zoom_in"},
        {"Preview_Talk.png", 4 * 16, 18, SkinLook::ButtonStrip, 4, kNoKey, "talk"},
        // The program's numbered bitmaps and cursors: list-header check boxes, the calendar's
        // navigation arrows (previous year, previous month, today (blank), next month, next year,
        // then their hot forms) and the two hands of clickable cells.
        {"res/IDB_248.bmp", 3 * 16, 16, SkinLook::CheckBoxes, 3, kMagenta, ""},
        {"res/IDB_178.bmp", 10 * 10, 9, SkinLook::ArrowStrip, 10, kMagenta, "<<;<;;>;>>"},
        {"res/IDC_189.png", 32, 32, SkinLook::HandCursor, 1, kNoKey, "point"},
        {"res/IDC_190.png", 32, 32, SkinLook::HandCursor, 1, kNoKey, "press"},
        // The message box: its caption band (28 pixels) and a one-pixel frame around the template's
        // 392 x 106 client area, drawn at its exact size.
        {"vista/MessageBox_background.png", 394, 135, SkinLook::DialogBackground, 1, kNoKey, "caption:28"},
        // Tour groups: the panel's header and the icons 1698 (group on the grid), 1697 (group),
        // 278 (channel), 279 (group) and 280 (chosen group) of the group trees.
        {"vista/DEV_normal_en.bmp", 260, 38, SkinLook::SectionHeader, 1, kNoKey, "group"},
        {"res/IDI_1698.bmp", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "group_shown"},
        {"res/IDI_1697.bmp", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "group"},
        {"res/IDI_278.bmp", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "channel"},
        {"res/IDI_279.bmp", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "group"},
        {"res/IDI_280.bmp", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "group_selected"},
        // PTZ section: its whole body (header band on top), the direction buttons, the centre
        // button, the lens buttons; the extended panel's background, buttons and back button.
        {"vista/PTZ8disable.bmp", 220, 400, SkinLook::SectionHeader, 1, kNoKey, "ptz"},
        {"vista/left_up.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:135"},
        {"vista/top.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:90"},
        {"vista/right_up.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:45"},
        {"vista/left.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:180"},
        {"vista/right.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:0"},
        {"vista/left_down.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:225"},
        {"vista/bottom.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:270"},
        {"vista/right_down.png", 4 * 18, 18, SkinLook::ButtonStrip, 4, kNoKey, "arrow:315"},
        {"vista/cruise.png", 4 * 44, 44, SkinLook::ButtonStrip, 4, kNoKey, "ring"},
        {"vista/In.png", 4 * 35, 29, SkinLook::ButtonStrip, 4, kNoKey, "minus"},
        {"vista/Out.png", 4 * 35, 29, SkinLook::ButtonStrip, 4, kNoKey, "plus"},
        {"vista/right_normal_en.png", 217, 360, SkinLook::PanelBackground, 1, kNoKey, "dark"},
        {"vista/an.png", 4 * 64, 22, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"vista/up.png", 4 * 36, 20, SkinLook::ButtonStrip, 4, kNoKey, "arrow:90"},
        // Video colour dialog: the four row icons and the defaults button.
        {"Video_LightStatic.png", 22, 22, SkinLook::ButtonStrip, 1, kNoKey, "sun"},
        {"Video_ConstrastStatic.png", 18, 18, SkinLook::ButtonStrip, 1, kNoKey, "contrast"},
        {"Video_SaturationStatic.png", 18, 18, SkinLook::ButtonStrip, 1, kNoKey, "drop"},
        {"Video_HueStatic.png", 18, 18, SkinLook::ButtonStrip, 1, kNoKey, "hue"},
        {"Video_BtnBack.png", 4 * 116, 33, SkinLook::ButtonStrip, 4, kNoKey, ""},
        // Captured-picture viewer's tool bar: fit, zoom out, zoom in, print (16 x 15 each).
        {"res/Preview_Fit.png", 16, 15, SkinLook::ButtonStrip, 1, kNoKey, "play"},
        {"res/Preview_ZoomOut.png", 16, 15, SkinLook::ButtonStrip, 1, kNoKey, "zoom_out"},
        {"res/Preview_ZoomIn.png", 16, 15, SkinLook::ButtonStrip, 1, kNoKey, "zoom_in"},
        {"res/Preview_Print.png", 16, 15, SkinLook::ButtonStrip, 1, kNoKey, "print"},
        // Cursor 1673: panning a zoomed preview picture.
        {"Cursor1673.png", 32, 32, SkinLook::Cursor, 1, kNoKey, "pan"},
        // E-map: the pen of edit mode (cursor 299), panning the map (cursor 229) and the pin icon
        // set that Skin/MapPin/MapPinCfg.xml lists.
        {"res/IDC_299.png", 32, 32, SkinLook::Cursor, 1, kNoKey, "pen"},
        {"res/IDC_229.png", 32, 32, SkinLook::Cursor, 1, kNoKey, "pan"},
        {"MapPin/Pin01.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#0b4f8a"},
        {"MapPin/Pin02.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#2e9e5b"},
        {"MapPin/Pin03.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#e8a317"},
        {"MapPin/Pin04.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#7b3fa0"},
        {"MapPin/Pin05.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#0086df"},
        {"MapPin/Pin06.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#5a6b7c"},
        {"MapPin/Pin07.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#1e2a36"},
        {"MapPin/Pin08.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#a0522d"},
        {"MapPin/Pin09.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#008080"},
        {"MapPin/Pin10.png", 3 * 32, 32, SkinLook::PinStrip, 3, kNoKey, "#c71585"},
        // The map tool bar (the zoom-out button shows Map_ZoomIn.png, so that file shows a minus)
        // and cursor 291, a channel dragged onto the map.
        {"Map_Edit.png", 4 * 34, 34, SkinLook::ButtonStrip, 4, kNoKey, "tool:wrench"},
        {"Map_ZoomIn.png", 4 * 34, 34, SkinLook::ButtonStrip, 4, kNoKey, "zoom_out"},
        {"Map_ZoomOut.png", 4 * 34, 34, SkinLook::ButtonStrip, 4, kNoKey, "zoom_in"},
        {"Map_RealSize.png", 4 * 34, 34, SkinLook::ButtonStrip, 4, kNoKey, "tool:mode"},
        {"Map_AutoSize.png", 4 * 34, 34, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:1:"},
        {"Map_FullScreen.png", 4 * 34, 34, SkinLook::ButtonStrip, 4, kNoKey, "tool:fullscreen"},
        {"res/IDC_291.png", 32, 32, SkinLook::HandCursor, 1, kNoKey, "press"},
        // Playback library: the bottom tab buttons (150 x 20 cells) and its calendar's own bitmap
        // (cyan arrows) and hands, which the library builds into itself.
        {"PlaybackX/PlayBack_FileList.png", 4 * 150, 20, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"PlaybackX/PlayBack_DownLoad.png", 4 * 150, 20, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"PlaybackX/PlayBack_DownLoaded.png", 4 * 150, 20, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"PlaybackX/PlayBack_OpenFile.png", 4 * 150, 20, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"PlaybackX/res/IDB_190.bmp", 10 * 10, 9, SkinLook::ArrowStrip, 10, kMagenta, "cyan:<<;<;;>;>>"},
        {"PlaybackX/res/IDC_191.png", 32, 32, SkinLook::HandCursor, 1, kNoKey, "point"},
        {"PlaybackX/res/IDC_192.png", 32, 32, SkinLook::HandCursor, 1, kNoKey, "press"},
        // The record query panel: its search button, its tree's icons, and the icons of the file
        // list, the running downloads and the finished ones.
        {"PlaybackX/PlayBack_Search.png", 4 * 96, 26, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"PlaybackX/ImageList.bmp", 18 * 13, 18, SkinLook::IconStrip, 13, kTreeMask, kTreeIcons},
        {"PlaybackX/res/IDI_128.png", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "channel_rec"},
        {"PlaybackX/res/IDI_184.png", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "channel_wait"},
        {"PlaybackX/res/IDI_185.png", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "channel_live"},
        // Local playback: its tool bar's buttons (25 x 25 frames) and background, the idle picture
        // of a player window, the hidden icon, and the time bar's zoom buttons (18 x 18 cells:
        // zoom in normal, hover, pressed, unused; zoom out likewise) on magenta.
        {"PlayBack_Sound.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:sound"},
        {"PlayBack_Pause.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:pause"},
        {"PlayBack_Play.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:play"},
        {"PlayBack_Stop.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:stop"},
        {"PlayBack_OneByOne.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:play"},
        {"PlayBack_StopAll.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:stop"},
        {"PlayBack_Capture.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "capture"},
        {"PlayBack_Down.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:list"},
        {"PlayBack_RecCut.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "record"},
        {"PlayBack_One.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:1:"},
        {"PlayBack_Four.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:2:"},
        {"PlayBack_Max.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:fullscreen"},
        {"PreviewBar_Left.png", 16, 38, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PreviewBar_Mid.png", 60, 38, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PreviewBar_Right.png", 16, 38, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PlayBackBG.png", 320, 240, SkinLook::PanelBackground, 1, kNoKey, "video"},
        {"SaturationStatic.bmp", 16, 16, SkinLook::PanelBackground, 1, kNoKey, ""},
        {"RecPlayCtr.bmp", 8 * 18, 18, SkinLook::ButtonStrip, 8, kMagenta, "zoom_in"},
        // Local playback's side panel: the picture above its tree, the search bar's two buttons
        // and the drive icon of its drive list.
        {"LeftView.png", 200, 40, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PlayBack_Search.png", 4 * 96, 26, SkinLook::ButtonStrip, 4, kNoKey, ""},
        {"res/IDI_286.png", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "device"},
        // The recording list's state balls, keyed on silver.
        {"res/IDB_1672.bmp", 20, 20, SkinLook::IconStrip, 1, 0xFFC0C0C0, "ball_green"},
        {"res/IDB_1669.bmp", 20, 20, SkinLook::IconStrip, 1, 0xFFC0C0C0, "ball_grey"},
        // Playback library's play bar (25 x 25 frames), its sliders, background and the idle
        // picture of a player window; the time line's channel and thumb pictures and its hand
        // cursor travel inside the library.
        {"PlaybackX/PlayBack_Play.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:play"},
        {"PlaybackX/PlayBack_Pause.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:pause"},
        {"PlaybackX/PlayBack_Stop.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:stop"},
        {"PlaybackX/PlayBack_OneByOne.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:step"},
        {"PlaybackX/PlayBack_Capture.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "capture"},
        {"PlaybackX/PlayBack_Down.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:list"},
        {"PlaybackX/PlayBack_RecCut.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "record"},
        {"PlaybackX/PlayBack_Sound.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:sound"},
        {"PlaybackX/PlayBack_One.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:1:"},
        {"PlaybackX/PlayBack_Four.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:grid:2:"},
        {"PlaybackX/PlayBack_Max.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:fullscreen"},
        {"PlaybackX/PlayBack_StopAll.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:stop_all"},
        {"PlaybackX/Playback_ViewLeft.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:fold_left"},
        {"PlaybackX/PlayBack_FileListDown.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:fold_down"},
        {"PlaybackX/PlayBack_Tool.png", 4 * 25, 25, SkinLook::ButtonStrip, 4, kNoKey, "tool:wrench"},
        {"PlaybackX/PlaySpeedChannel.bmp", 100, 30, SkinLook::SliderChannel, 1, kNoKey, ""},
        {"PlaybackX/APlaySpeedChannel.bmp", 100, 30, SkinLook::SliderChannel, 1, kNoKey, "active"},
        {"PlaybackX/PlaySpeedThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, ""},
        {"PlaybackX/APlaySpeedThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "active"},
        {"PlaybackX/DPlaySpeedThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "disabled"},
        {"PlaybackX/PlaySoundChannel.bmp", 80, 30, SkinLook::SliderChannel, 1, kNoKey, ""},
        {"PlaybackX/APlaySoundChannel.bmp", 80, 30, SkinLook::SliderChannel, 1, kNoKey, "active"},
        {"PlaybackX/PlaySoundThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, ""},
        {"PlaybackX/APlaySoundThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "active"},
        {"PlaybackX/DPlaySoundThumb.bmp", 12, 30, SkinLook::SliderThumb, 1, kMagenta, "disabled"},
        {"PlaybackX/PreviewBar_Left.png", 16, 65, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PlaybackX/PreviewBar_Mid.png", 60, 65, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PlaybackX/PreviewBar_Right.png", 16, 65, SkinLook::PanelBackground, 1, kNoKey, "bar"},
        {"PlaybackX/PlayerBg.bmp", 320, 240, SkinLook::PanelBackground, 1, kNoKey, "video"},
        {"PlaybackX/res/IDB_168.bmp", 100, 15, SkinLook::SliderChannel, 1, kNoKey, ""},
        {"PlaybackX/res/IDB_169.bmp", 100, 15, SkinLook::SliderChannel, 1, kNoKey, "active"},
        {"PlaybackX/res/IDB_170.bmp", 10, 15, SkinLook::SliderThumb, 1, kMagenta, ""},
        {"PlaybackX/res/IDB_167.bmp", 10, 15, SkinLook::SliderThumb, 1, kMagenta, "active"},
        {"PlaybackX/res/IDC_158.png", 32, 32, SkinLook::HandCursor, 1, kNoKey, "point"},
        {"PlaybackX/res/IDI_4006.png", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "camera"},
        // The advanced settings' page tree: its item picture and its expand buttons (closed, open).
        {"FolderClose.bmp", 16, 16, SkinLook::IconStrip, 1, kTreeMask, "folder"},
        {"res/IDB_197.bmp", 9, 9, SkinLook::IconStrip, 1, kMagenta, "expand_closed"},
        {"res/IDB_198.bmp", 9, 9, SkinLook::IconStrip, 1, kMagenta, "expand_open"},
    };
    return images;
}
