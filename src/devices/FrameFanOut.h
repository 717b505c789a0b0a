#pragma once
// Hands one stream's pictures to every window that shows it: the stream decodes once and binds
// this as its only sink, and each window gets the picture converted at its own size with its own
// view (digital zoom and colours), so one window's view never shows in another. A window that
// goes away closes its gate and is skipped from then on; one the stream leaves forgets its view.
// Windows are added and removed and their views set on the UI thread; the stream calls from its
// own thread.
#include "sdk/media/FrameConverter.h"
#include "sdk/media/FrameSink.h"
#include "sdk/media/MediaTypes.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class FrameFanOut : public media::FrameSink {
public:
    FrameFanOut() = default;
    ~FrameFanOut() override;

    // The window shows the stream from now on, with the draw callback and depth the stream set,
    // and the whole picture in neutral colours.
    void Add(media::FrameSink* window);
    // The window shows it no more and forgets its last picture.
    void Remove(media::FrameSink* window);
    bool Empty() const;

    // The window's digital zoom (the part of the picture to show, in picture pixels; none for the
    // whole) and colours; nothing for a window not added. Shown from the next picture on.
    void SetShowRect(media::FrameSink* window, std::optional<QRect> rect);
    void SetShowParams(media::FrameSink* window, const media::ShowParams& params);
    // Neutral for a window not added.
    media::ShowParams ShowParamsOf(media::FrameSink* window) const;

    QSize frameSize() const override;
    void presentFrame(const QImage& frame) override;
    void clearFrame() override;
    void setDrawCallback(media::DrawCallback callback) override;
    void setRestoreDepth(int frames) override;
    bool convertsPictures() const override { return true; }
    void presentDecoded(const AVFrame* frame) override;

private:
    struct View {
        std::optional<QRect> showRect;
        media::ShowParams params;
    };
    struct Window {
        media::FrameSink* sink;
        std::shared_ptr<media::SinkGate> gate;
        View view;
        // Its own, since it reuses the picture buffers it handed to this window.
        std::shared_ptr<media::FrameConverter> converter;
    };
    std::vector<std::shared_ptr<media::SinkGate>> Gates() const;
    Window* Find(media::FrameSink* window);
    bool Holds(media::FrameSink* window) const;

    mutable std::mutex m_lock;
    std::vector<Window> m_windows;
    media::DrawCallback m_drawCallback;
    int m_restoreDepth = 0;
    // One conversion at a time: the stream's thread and a refresh on the UI thread.
    std::mutex m_convertLock;
};
