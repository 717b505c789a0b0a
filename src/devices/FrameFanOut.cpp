#include "devices/FrameFanOut.h"

#include <algorithm>

FrameFanOut::~FrameFanOut() { closeGate(); }

void FrameFanOut::Add(media::FrameSink* window) {
    if (!window) return;
    media::DrawCallback callback;
    int depth = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& held : m_windows)
            if (held.first == window) return;
        m_windows.emplace_back(window, window->gate());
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
        auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto& held) { return held.first == window; });
        if (it == m_windows.end()) return;
        gate = it->second;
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
    for (const auto& held : m_windows) gates.push_back(held.second);
    return gates;
}

QSize FrameFanOut::frameSize() const {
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
