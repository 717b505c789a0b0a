/*
 * Passes channel states, notices and captured pictures on to the program's windows, dropping tree
 * updates and notices while their target does not exist.
 */
#include "shell/frame/ChannelViews.h"

#include "devices/CIDevice.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"
#include "localplay/CPreview.h"
#include "shell/dialogs/CDlgInfo.h"
#include "trees/IVideoGrid.h"
#include "trees/TVelTree.h"

void ProgramChannelViews::ChangeChIcon(CIDevice* channel, int state, int flag) {
    if (g_pDeviceTree) g_pDeviceTree->ChangeChIcon(channel, state, flag);
}

void ProgramChannelViews::SetWindowState(CIDevice* channel, int state, int flag) {
    // A play-window index of -1 means no grid window shows the channel.
    if (channel && channel->GetPlayWndIndex() != -1) SetChannelPreviewState(channel, state, flag);
}

void ProgramChannelViews::ShowInfo(const QString& text) {
    // The getter may be empty, as when built from nullptr just to show a picture; calling it
    // untested would throw std::bad_function_call.
    if (CDlgInfo* info = m_dlgInfo ? m_dlgInfo() : nullptr) info->ShowInfo(0, text, QString());
}

void ProgramChannelViews::PopupPicture(const QString& path) {
    // A new viewer for every picture; it frees itself when closed.
    CPreview::Popup(path);
}
