/*
 * Holds the fixed data of the simple PTZ panel and the small conversions around it: button name to
 * command, list position to speed, choices to an area-scan word, and the skin's ini file to a
 * layout. The functions keep no state beyond the constant button table, and the selected channel
 * is looked up in the grid at each call.
 */
#include "liveview/PtzPanelTable.h"

#include "foundation/IniFile.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"

const std::vector<PtzButton>& PtzPanelButtons() {
    static const std::vector<PtzButton> buttons = {
        {16153, "BTN_YT_LEFT_UP", {69, 90, 18, 18}, "vista\\left_up.png", 5},
        {16160, "BTN_YT_UP", {100, 73, 18, 18}, "vista\\top.png", 1},
        {16159, "BTN_YT_RIGHT_UP", {131, 90, 18, 18}, "vista\\right_up.png", 7},
        {16154, "BTN_YT_LEFT", {53, 121, 18, 18}, "vista\\left.png", 3},
        {kPtzCentreButton, "", {87, 108, 44, 44}, "vista\\cruise.png", 0},
        {16158, "BTN_YT_RIGHT", {148, 121, 18, 18}, "vista\\right.png", 4},
        {16155, "BTN_YT_LEFT_DOWN", {69, 152, 18, 18}, "vista\\left_down.png", 6},
        {16156, "BTN_YT_DOWN", {100, 169, 18, 18}, "vista\\bottom.png", 2},
        {16157, "BTN_YT_RIGHT_DOWN", {131, 152, 18, 18}, "vista\\right_down.png", 8},
        {1014, "BTN_REDUCE_ZOOM", {51, 206, 35, 29}, "vista\\In.png", 9},
        {1015, "BTN_ADD_ZOOM", {141, 206, 35, 29}, "vista\\Out.png", 10},
        {1019, "BTN_REDUCE_FOCUS", {51, 240, 35, 29}, "vista\\In.png", 11},
        {1016, "BTN_ADD_FOCUS", {141, 240, 35, 29}, "vista\\Out.png", 12},
        {1018, "BTN_REDUCE_APERTURE", {51, 275, 35, 29}, "vista\\In.png", 13},
        {1017, "BTN_ADD_APERTURE", {141, 275, 35, 29}, "vista\\Out.png", 14},
    };
    return buttons;
}

int PtzCommandOfButton(const QString& name) {
    if (name.isEmpty()) return 0;
    for (const PtzButton& button : PtzPanelButtons())
        if (name == QLatin1String(button.name)) return button.command;
    return 0;
}

int PtzSpeedOfIndex(int speedIndex) { return (speedIndex + 1) * 10; }

// The masks keep each position within its three bits, so 8 wraps to 0 instead of spilling into the
// next field. Dwell 2, speed 3 and the second direction give 2 + 24 + 64 = 90; the first direction
// gives 26.
int PtzAreaScanWord(int dwellIndex, int speedIndex, bool firstDirection) {
    return (dwellIndex & 7) | ((speedIndex & 7) << 3) | (firstDirection ? 0 : 1 << 6);
}

// The smallest size is returned without being tested: from 14 down to 9, only 14 to 10 are tried.
int FittingCaptionSize(int largest, int smallest, const std::function<bool(int pixelSize)>& fitsAt) {
    for (int size = largest; size > smallest; --size)
        if (fitsAt(size)) return size;
    return smallest;
}

namespace {
int SecondNumber(const CIniFile& ini, const char* key) {
    QString text;
    ini.GetString(key, text);
    int value = 0;
    CIniFile::GetFieldInt(text, 1, value);
    return value;
}
}  // namespace

PtzPanelLayout ReadPtzPanelLayout(const QString& path) {
    PtzPanelLayout layout;
    CIniFile ini;
    ini.SetFile(path, QStringLiteral("WND_POSTION"));
    QString combo;
    ini.GetString("COMBO_STEP", combo);
    int edges[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) CIniFile::GetFieldInt(combo, i, edges[i]);
    // A QRect built from two points includes both corners, so 1 comes off the exclusive right and
    // bottom: 10,20,60,40 becomes 50 by 20, and four zeros become an empty rectangle.
    layout.speedList = QRect(QPoint(edges[0], edges[1]), QPoint(edges[2] - 1, edges[3] - 1));
    ini.SetFile(path, QStringLiteral("SCREEN"));
    layout.expandedHeight = SecondNumber(ini, "MaxWindow_Size");
    layout.advancedHeight = SecondNumber(ini, "PTZAdvanced_size");
    return layout;
}

CIDevice* SelectedWindowChannel() {
    if (!g_pVideoMngDlg) return nullptr;
    CVideoPViewDlg* window = g_pVideoMngDlg->GetWnd(g_pVideoMngDlg->SelectedIndex());
    return window ? window->CurrentChannel() : nullptr;
}
