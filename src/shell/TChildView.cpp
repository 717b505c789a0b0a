/*
 * Paints a black view and counts WM_VIEW_READY messages, which reach OnMessage through event.
 */
#include "shell/TChildView.h"

#include <QtGui/QPainter>

// Qt then skips erasing the background, so paintEvent must fill the whole rectangle.
TChildView::TChildView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

LPARAM TChildView::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_VIEW_READY) ++m_viewReady;
    return 0;
}

bool TChildView::event(QEvent* e) { return DispatchMsgEvent(this, e) || QWidget::event(e); }

void TChildView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }
