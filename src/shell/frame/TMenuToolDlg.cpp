/*
 * Draws a list of command rows and turns mouse positions into hover changes and commands. A
 * released left button goes through RowAt and ClickAction to an action, which either flips the
 * section's expanded flag and signals the accordion, or opens a window through the shared,
 * replaceable hooks. OnInitDialog has to run first, because the playback switch it reads is handed
 * both to the painting of the rows and to the click lookup, which keeps the two in step.
 */
#include "shell/frame/TMenuToolDlg.h"

#include "shell/frame/RemotePlaybackRun.h"
#include "shell/frame/SectionPainting.h"

#include "Style/SkinPaths.h"
#include "foundation/IniFile.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "localplay/TLogDlg.h"
#include "platform/ProgramDir.h"
#include "shell/startup/CAboutDlg.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/dialogs/LoginSession.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace MenuTool;

namespace {

const QImage& Background() {
    static QImage picture;
    return CachedSkinPicture("vista\\Menu_manageconfig_disable.bmp", picture);
}

int ReadPlaybackSwitch() { return ReadLanIniSwitch("playback"); }

PlaybackSettings SettingsOfTheRun() {
    const CVantrelApp& app = App();
    // The values follow the field order of PlaybackSettings: language index, pictures, clips,
    // downloads. The last three fields are all strings, so a swapped pair is easy to miss.
    return {app.m_nLanguage, app.m_sysConfig.Picture, app.m_sysConfig.RecordCut, app.m_sysConfig.DownRecord};
}

MenuToolHooks DefaultHooks() {
    MenuToolHooks hooks;
    hooks.showAbout = ShowAboutBox;
    hooks.runRemotePlayback = RunRemotePlaybackLibrary;
    // The user is looked up when the row is clicked, not when the hooks are built, so a login in
    // between is taken into account.
    hooks.runLogQuery = [] { RunLogQueryDialog({CurrentUser().userId, CurrentUser().userLevel}); };
    hooks.playbackSettings = SettingsOfTheRun;
    return hooks;
}

}  // namespace

MenuToolHooks& GetMenuToolHooks() {
    static MenuToolHooks hooks = DefaultHooks();
    return hooks;
}

void ResetMenuToolHooks() { GetMenuToolHooks() = DefaultHooks(); }

TMenuToolDlg::TMenuToolDlg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TMenuToolDlg"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the hover bar follows the pointer without a button held
}

bool TMenuToolDlg::OnInitDialog() {
    if (m_initialised) return true;
    m_initialised = true;
    m_playbackSwitch = ReadPlaybackSwitch();
    CIniFile layout;
    layout.SetFile(SkinFile(QStringLiteral("vista\\menutool_config.ini")), QStringLiteral("SCREEN"));
    QString value;
    layout.GetString("MaxWindow_Size", value);
    m_expandedHeight = LayoutHeight(value);
    // Cleared so that the second read does not start from the first height's text.
    value.clear();
    layout.GetString("MinWindow_Size", value);
    m_collapsedHeight = LayoutHeight(value);
    return true;
}

void TMenuToolDlg::OnMouseMove(int y) {
    const int row = RowAt(y);
    // Off the rows the bar stays where it was, and moving within one row costs no repaint.
    if (row == kNoRow || row == m_hoverRow) return;
    m_hoverRow = row;
    update();
}

// ui-text-ids: 10616 10292
void TMenuToolDlg::OnLButtonUp(int y) {
    switch (ClickAction(RowAt(y), m_playbackSwitch)) {
    case Action::ToggleSection:
        // The flag has to change before the signal: the accordion reads it back through
        // IsExpanded() to choose between the expanded height and the bare header.
        m_bExpanded = !m_bExpanded;
        emit arrangeSections(kSectionNumber);
        break;
    case Action::LogQuery: RunLogQuery(); break;
    case Action::About:
        if (GetMenuToolHooks().showAbout) GetMenuToolHooks().showAbout();
        break;
    case Action::RemotePlayback: RunRemotePlayback(); break;
    case Action::None: break;
    }
}

void TMenuToolDlg::RunLogQuery() {
    // A bit test: rights 0x180 contain 0x80 and pass, while rights 0x100 give 0 and bring up the
    // message instead.
    if (!(CurrentUser().userRight & kRightLogQuery)) {
        ShowTextMessage(nullptr, 10616, 10292);
        return;
    }
    if (GetMenuToolHooks().runLogQuery) GetMenuToolHooks().runLogQuery();
}

void TMenuToolDlg::RunRemotePlayback() {
    const MenuToolHooks& hooks = GetMenuToolHooks();
    if (!hooks.runRemotePlayback) return;
    // Without a settings hook the defaults apply: language index 1 and empty folder names.
    const PlaybackSettings settings = hooks.playbackSettings ? hooks.playbackSettings() : PlaybackSettings();
    RemotePlaybackRequest request;
    request.languageId = PlaybackLanguageId(settings.languageIndex);
    request.pictureFolder = settings.pictureFolder;
    request.clipFolder = settings.clipFolder;
    request.downloadFolder = settings.downloadFolder;
    request.deviceTree = g_pDeviceTree;
    // Playing files of this computer's disk is local playback: it needs that right here too.
    request.localFilesAllowed = (CurrentUser().userRight & kRightLocalPlayback) != 0;
    hooks.runRemotePlayback(request);
}

void TMenuToolDlg::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void TMenuToolDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonUp(int(event->position().y()));
    QWidget::mouseReleaseEvent(event);
}

// ui-text-ids: 10998
void TMenuToolDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCommandSection(painter, *this, Background(), m_hoverRow, 10998, RowLabels(m_playbackSwitch));
}
