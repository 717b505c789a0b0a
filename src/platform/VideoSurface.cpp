/*
 * Pictures come in through presentFrame, wait in m_pending under m_lock, and reach the UI thread
 * by a queued call to takePendingFrame. With a restore depth of 0 the newest waiting picture is
 * shown at once; otherwise the m_pace timer shows them one by one through showNextHeldFrame. Both
 * ways end in showFrame, which stores m_frame for paintEvent. m_frame and m_pace are used on the
 * UI thread alone, so they need no lock.
 */
#include "VideoSurface.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <algorithm>

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_pace.setTimerType(Qt::PreciseTimer);
    connect(&m_pace, &QTimer::timeout, this, &VideoSurface::showNextHeldFrame);
}

VideoSurface::~VideoSurface() {
    closeGate();  // no stream reaches this object from here on
}

QSize VideoSurface::frameSize() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frameSize;
}

void VideoSurface::updateFrameSize() {
    // The size is in device pixels: a 640 x 360 widget at a ratio of 1.5 gives 960 x 540. While
    // hidden it is an invalid QSize.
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

void VideoSurface::setRestoreDepth(int frames) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_restoreDepth = std::max(frames, 0);
}

void VideoSurface::presentFrame(const QImage& frame) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_sinceLastArrival.isValid()) {
            const double interval = double(m_sinceLastArrival.restart());
            // A moving average: at 40 ms, an arrival after 50 ms gives 41. Gaps of 0 ms (a burst)
            // and of a second or more (a pause) are left out, as they say nothing about the pace.
            if (interval > 0 && interval < 1000) m_frameIntervalMs = 0.9 * m_frameIntervalMs + 0.1 * interval;
        } else {
            m_sinceLastArrival.start();
        }
        // Without a depth only the newest picture counts; with one, the oldest
        // beyond it are skipped so the view never falls further behind.
        m_pending.push_back(frame);
        const std::size_t keep = std::size_t(std::max(m_restoreDepth, 1));
        while (m_pending.size() > keep) m_pending.pop_front();
    }
    // One queued hand-over at a time: a UI thread that falls behind takes the
    // pictures together.
    if (!m_takeQueued.exchange(true))
        QMetaObject::invokeMethod(this, [this] { takePendingFrame(); }, Qt::QueuedConnection);
}

void VideoSurface::takePendingFrame() {
    // Cleared before the queue is read, so a picture that arrives after the read queues another
    // call. Cleared afterwards, that picture could stay in m_pending with nothing coming to fetch
    // it.
    m_takeQueued = false;
    int depth;
    double interval;
    QImage frame;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        depth = m_restoreDepth;
        interval = m_frameIntervalMs;
        if (depth == 0 && !m_pending.empty()) {
            frame = std::move(m_pending.back());
            m_pending.clear();
        }
    }
    if (depth == 0) {
        m_pace.stop();
        if (!frame.isNull()) showFrame(frame);
        return;
    }
    // Held pictures are shown one per frame interval of the stream.
    m_pace.setInterval(std::clamp(int(interval), 5, 500));
    // A running timer will reach the new pictures by itself. Otherwise the first is shown now and
    // the timer takes the rest, until a tick finds the queue empty and stops it.
    if (!m_pace.isActive()) {
        showNextHeldFrame();
        m_pace.start();
    }
}

void VideoSurface::showNextHeldFrame() {
    QImage frame;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_pending.empty()) {
            m_pace.stop();
            return;
        }
        frame = std::move(m_pending.front());
        m_pending.pop_front();
    }
    showFrame(frame);
}

void VideoSurface::showFrame(const QImage& frame) {
    if (frame.isNull()) return;
    m_frame = frame;
    update();
    emit frameArrived(m_frame.size());
}

void VideoSurface::clearFrame() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending.clear();
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pace.stop();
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
        // Copied so that the callback runs without the lock: a slow one does not hold up
        // presentFrame, and it may call setDrawCallback itself.
        draw = m_drawCallback;
    }
    if (draw) draw(painter, rect());
}
