#include "shell/frame/ChannelViews.h"

#include "devices/CIDevice.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoMngDlg.h"
#include "shell/dialogs/CDlgInfo.h"
#include "trees/IVideoGrid.h"
#include "trees/TVelTree.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>

void ProgramChannelViews::ChangeChIcon(CIDevice* channel, int state, int flag) {
    if (g_pDeviceTree) g_pDeviceTree->ChangeChIcon(channel, state, flag);
}

void ProgramChannelViews::SetWindowState(CIDevice* channel, int state, int flag) {
    if (channel && channel->GetPlayWndIndex() != -1) SetChannelPreviewState(channel, state, flag);
}

void ProgramChannelViews::ShowInfo(const QString& text) {
    if (CDlgInfo* info = m_dlgInfo ? m_dlgInfo() : nullptr) info->ShowInfo(0, text, QString());
}

void ProgramChannelViews::PopupPicture(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    // A new window for every picture, centred a little above the middle of the screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    auto* window = new QLabel;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window->setGeometry((screen.width() - 512) / 2 - 20, (screen.height() - 384) / 2 - 50, 532, 434);
    window->setWindowTitle(path);
    window->setAlignment(Qt::AlignCenter);
    window->setScaledContents(false);
    window->setPixmap(QPixmap(path).scaled(window->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    window->show();
    window->update();
}

void ProgramChannelViews::RestartLiveView(CIDevice* channel) {
    const int index = channel ? channel->GetPlayWndIndex() : -1;
    IVideoGrid* grid = TreeVideoGrid();
    IPreviewWnd* window = index != -1 && grid ? grid->GetWnd(index) : nullptr;
    if (window) window->PlayChannel(channel);
}
