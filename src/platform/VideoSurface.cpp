#include "VideoSurface.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

VideoSurface::~VideoSurface() {
    closeGate();  // no stream reaches this object from here on
}

QSize VideoSurface::frameSize() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frameSize;
}

void VideoSurface::updateFrameSize() {
    const QSize size = isVisible() ? this->size() * devicePixelRatioF() : QSize();
    std::lock_guard<std::mutex> guard(m_lock);
    m_frameSize = size;
}

void VideoSurface::resizeEvent(QResizeEvent* event) {
    updateFrameSize();
    QWidget::resizeEvent(event);
}

void VideoSurface::showEvent(QShowEvent* event) {
    updateFrameSize();
    QWidget::showEvent(event);
}

void VideoSurface::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateFrameSize();
}

void VideoSurface::presentFrame(const QImage& frame) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending = frame;
    }
    // One queued hand-over at a time: a UI thread that falls behind paints the
    // newest picture and skips the ones in between.
    if (!m_takeQueued.exchange(true))
        QMetaObject::invokeMethod(this, [this] { takePendingFrame(); }, Qt::QueuedConnection);
}

void VideoSurface::takePendingFrame() {
    m_takeQueued = false;
    QImage frame;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        frame = std::move(m_pending);
        m_pending = QImage();
    }
    if (frame.isNull()) return;
    m_frame = frame;
    update();
    emit frameArrived(m_frame.size());
}

void VideoSurface::clearFrame() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending = QImage();
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_frame = QImage();
            update();
        },
        Qt::QueuedConnection);
}

void VideoSurface::setDrawCallback(media::DrawCallback callback) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_drawCallback = std::move(callback);
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), m_frame);
    media::DrawCallback draw;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        draw = m_drawCallback;
    }
    if (draw) draw(painter, rect());
}
