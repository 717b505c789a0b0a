#include "shell/alarms/CMapVideoDlg.h"

#include "Style/CWindowScroller.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/TGlobal.h"
#include "platform/VideoSurface.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

CMapVideoDlg::CMapVideoDlg(int index, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_index(index),
      m_video(new VideoSurface(this)) {
    // An alarm shows the window over the others, but the operator may be typing elsewhere: the
    // keyboard stays where it is until they click the pop-up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    resize(kWidth, kHeight);
}

CMapVideoDlg::~CMapVideoDlg() = default;

CIDevice* CMapVideoDlg::Channel() const {
    return g_pDeviceCache && m_channelId != 0 ? g_pDeviceCache->FindDevice(m_channelId) : nullptr;
}

void CMapVideoDlg::SetChannel(uint32_t uniqueId, const QByteArray& treeKey) {
    m_channelId = uniqueId;
    m_channelKey = treeKey;
}

void CMapVideoDlg::OnClose() {
    // A steering overlay ends (stopping the camera) while the window still shows the channel.
    delete m_scroller.data();
    if (m_onClose) m_onClose(*this);
    m_inUse = false;
    hide();
}

void CMapVideoDlg::closeEvent(QCloseEvent* event) {
    // The window is kept for the next pop-up; only its showing ends.
    event->ignore();
    OnClose();
}

void CMapVideoDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_video->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void CMapVideoDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape would end a dialog; here they do nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

void CMapVideoDlg::mousePressEvent(QMouseEvent* event) {
    // The middle button steers the camera from the window's centre (the overlay deletes itself).
    if (event->button() == Qt::MiddleButton) {
        // The channel is steered while this window shows its stream.
        m_scroller = new CWindowScroller(this, rect().center(), [this]() -> CIDevice* {
            CIDevice* channel = m_inUse ? Channel() : nullptr;
            return channel && channel->ShowsInWindow(m_video) ? channel : nullptr;
        });
        return;
    }
    QWidget::mousePressEvent(event);
}

void CMapVideoDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (QWidget::mouseGrabber() == this) releaseMouse();
        unsetCursor();
    }
    QWidget::mouseReleaseEvent(event);
}
