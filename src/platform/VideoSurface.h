#pragma once
// The window a device stream is shown in. It receives pictures already scaled to
// its size from the stream's thread and paints them on the UI thread, then lets
// the registered draw callback paint over them with the same painter. With a
// frame-restore depth it holds up to that many pictures back and shows them at
// the stream's own pace, so a stream that arrives in bursts still plays evenly.
#include "sdk/media/FrameSink.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <atomic>
#include <deque>
#include <mutex>

class VideoSurface : public QWidget, public media::FrameSink {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    QSize frameSize() const override;
    void presentFrame(const QImage& frame) override;
    void clearFrame() override;
    void setDrawCallback(media::DrawCallback callback) override;
    void setRestoreDepth(int frames) override;

    // UI thread: the picture painted last, null before the first.
    QImage currentFrame() const { return m_frame; }

signals:
    // UI thread, once per picture taken over from the stream.
    void frameArrived(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void takePendingFrame();
    void showNextHeldFrame();
    void showFrame(const QImage& frame);
    void updateFrameSize();

    mutable std::mutex m_lock;  // between the stream's thread and the UI thread
    std::deque<QImage> m_pending;
    int m_restoreDepth = 0;
    QSize m_frameSize;
    media::DrawCallback m_drawCallback;
    std::atomic<bool> m_takeQueued{false};
    QElapsedTimer m_sinceLastArrival;
    double m_frameIntervalMs = 40.0;  // measured arrival pace

    // UI thread only.
    QImage m_frame;
    QTimer m_pace;
};
