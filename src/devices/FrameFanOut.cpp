/*
 * Calls to the windows are made with m_lock released, on copies of the list or of its gates taken
 * under it. Decoded frames come in through presentDecoded, which converts them for each window
 * under m_convertLock, while ready images, clears and settings are passed on to the sinks
 * unchanged. The draw callback and restore depth are also stored here, so that Add can give them
 * to a later window.
 */
#include "devices/FrameFanOut.h"

#include <algorithm>

// Done here, while the window list and the mutexes still exist: the base class destructor runs
// only after they are destroyed.
FrameFanOut::~FrameFanOut() { closeGate(); }

void FrameFanOut::Add(media::FrameSink* window) {
    if (!window) return;
    media::DrawCallback callback;
    int depth = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A second Add of the same window changes nothing, so its view and converter stay as they
        // are.
        if (Find(window)) return;
        m_windows.push_back({window, window->gate(), View{}, std::make_shared<media::FrameConverter>()});
        callback = m_drawCallback;
        depth = m_restoreDepth;
    }
    window->setDrawCallback(callback);
    window->setRestoreDepth(depth);
}

void FrameFanOut::Remove(media::FrameSink* window) {
    std::shared_ptr<media::SinkGate> gate;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const Window& held) { return held.sink == window; });
        if (it == m_windows.end()) return;
        gate = it->gate;
        // Erased before the sink is cleared: a conversion that ends afterwards fails its Holds
        // check and does not put a picture back.
        m_windows.erase(it);
    }
    gate->with([](media::FrameSink& sink) {
        sink.clearFrame();
        sink.setDrawCallback({});
    });
}

bool FrameFanOut::Empty() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_windows.empty();
}

std::vector<std::shared_ptr<media::SinkGate>> FrameFanOut::Gates() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::shared_ptr<media::SinkGate>> gates;
    for (const Window& held : m_windows) gates.push_back(held.gate);
    return gates;
}

// Takes no lock itself: the caller holds m_lock for as long as it uses the pointer, since an Add
// or Remove can move the entries.
FrameFanOut::Window* FrameFanOut::Find(media::FrameSink* window) {
    for (Window& held : m_windows)
        if (held.sink == window) return &held;
    return nullptr;
}

void FrameFanOut::SetShowRect(media::FrameSink* window, std::optional<QRect> rect) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (Window* held = Find(window)) held->view.showRect = rect;
}

void FrameFanOut::SetShowParams(media::FrameSink* window, const media::ShowParams& params) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (Window* held = Find(window)) held->view.params = params;
}

// Locks m_lock, which is not recursive, so it must not be called with that lock already held.
bool FrameFanOut::Holds(media::FrameSink* window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Window& held : m_windows)
        if (held.sink == window) return true;
    return false;
}

media::ShowParams FrameFanOut::ShowParamsOf(media::FrameSink* window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Window& held : m_windows)
        if (held.sink == window) return held.view.params;
    return {};
}

void FrameFanOut::presentDecoded(const AVFrame* frame) {
    std::vector<Window> windows;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Copied so that Add, Remove and the view setters need not wait for a conversion, and so
        // that Holds can take m_lock below. The copy shares each converter with the list, which
        // keeps it alive after a Remove.
        windows = m_windows;
    }
    std::lock_guard<std::mutex> converting(m_convertLock);
    for (Window& window : windows)
        window.gate->with([&](media::FrameSink& sink) {
            const QSize size = sink.frameSize();
            if (size.isEmpty()) return;  // not shown: not converted
            const QImage picture = window.converter->convert(frame, size, window.view.showRect, window.view.params);
            // A window the stream left while this was converted was told to forget its picture.
            if (!picture.isNull() && Holds(window.sink)) sink.presentFrame(picture);
        });
}

QSize FrameFanOut::frameSize() const {
    // Width and height grow separately: windows of 640x360 and 480x480 give 640x480. With no
    // window the size stays invalid, which counts as empty.
    QSize largest;
    for (const auto& gate : Gates())
        gate->with([&](media::FrameSink& sink) { largest = largest.expandedTo(sink.frameSize()); });
    return largest;
}

void FrameFanOut::presentFrame(const QImage& frame) {
    for (const auto& gate : Gates())
        gate->with([&](media::FrameSink& sink) {
            if (!sink.frameSize().isEmpty()) sink.presentFrame(frame);
        });
}

void FrameFanOut::clearFrame() {
    for (const auto& gate : Gates()) gate->with([](media::FrameSink& sink) { sink.clearFrame(); });
}

void FrameFanOut::setDrawCallback(media::DrawCallback callback) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Stored before the gates are read, so a window whose Add falls between the two steps
        // still gets the new callback.
        m_drawCallback = callback;
    }
    for (const auto& gate : Gates()) gate->with([&](media::FrameSink& sink) { sink.setDrawCallback(callback); });
}

void FrameFanOut::setRestoreDepth(int frames) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_restoreDepth = frames;
    }
    for (const auto& gate : Gates()) gate->with([&](media::FrameSink& sink) { sink.setRestoreDepth(frames); });
}
