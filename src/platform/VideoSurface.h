#pragma once
// The window a device stream is shown in. It receives pictures already scaled to
// its size from the stream's thread and paints them on the UI thread, then lets
// the registered draw callback paint over them with the same painter.
#include "sdk/media/FrameSink.h"

#include <QtWidgets/QWidget>
#include <atomic>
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
    void updateFrameSize();

    mutable std::mutex m_lock;  // between the stream's thread and the UI thread
    QImage m_pending;
    QSize m_frameSize;
    media::DrawCallback m_drawCallback;
    std::atomic<bool> m_takeQueued{false};

    QImage m_frame;  // UI thread only
};
