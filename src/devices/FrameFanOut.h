#pragma once
// Hands one stream's pictures to every window that shows it: the stream decodes once and binds
// this as its only sink, and each picture goes to each window, which scales it as it paints.
// Pictures are converted to the largest window's size. A window that goes away closes its gate
// and is skipped from then on. Windows are added and removed on the UI thread; the stream calls
// from its own thread.
#include "sdk/media/FrameSink.h"

#include <memory>
#include <mutex>
#include <vector>

class FrameFanOut : public media::FrameSink {
public:
    FrameFanOut() = default;
    ~FrameFanOut() override;

    // The window shows the stream from now on, with the draw callback and depth the stream set.
    void Add(media::FrameSink* window);
    // The window shows it no more and forgets its last picture.
    void Remove(media::FrameSink* window);
    bool Empty() const;

    QSize frameSize() const override;
    void presentFrame(const QImage& frame) override;
    void clearFrame() override;
    void setDrawCallback(media::DrawCallback callback) override;
    void setRestoreDepth(int frames) override;

private:
    std::vector<std::shared_ptr<media::SinkGate>> Gates() const;

    mutable std::mutex m_lock;
    std::vector<std::pair<media::FrameSink*, std::shared_ptr<media::SinkGate>>> m_windows;
    media::DrawCallback m_drawCallback;
    int m_restoreDepth = 0;
};
