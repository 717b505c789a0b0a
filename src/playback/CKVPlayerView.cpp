#include "playback/CKVPlayerView.h"

#include <QtGui/QPainter>

namespace quaylet {

CKVPlayerView::CKVPlayerView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("CKVPlayerView")); }

void CKVPlayerView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor(0, 0, 0)); }

}  // namespace quaylet
