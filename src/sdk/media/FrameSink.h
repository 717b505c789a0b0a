#pragma once
// Where a stream's pictures go. The engine knows no widget: whatever shows video
// implements this, and the stream converts each picture to frameSize() and hands
// it over from its own thread. A sink that is not shown reports an empty size and
// gets no pictures at all.
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <mutex>

class QPainter;
struct AVFrame;

namespace media {

// Draws over the picture; called on the thread that paints it, once per painted frame.
using DrawCallback = std::function<void(QPainter& painter, const QRect& area)>;

class FrameSink;

// Lets a stream reach its sink only while the sink exists: the sink closes the
// gate before it goes away, and the stream calls through the gate.
class SinkGate {
public:
    explicit SinkGate(FrameSink* sink) : m_sink(sink) {}
    template <typename Call>
    void with(Call&& call) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_sink) call(*m_sink);
    }
    void close() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sink = nullptr;
    }

private:
    std::mutex m_lock;
    FrameSink* m_sink;
};

class FrameSink {
public:
    FrameSink() : m_gate(std::make_shared<SinkGate>(this)) {}
    virtual ~FrameSink() { closeGate(); }
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;

    // Size to convert pictures to; empty while nothing is shown. Any thread.
    virtual QSize frameSize() const = 0;
    // One converted picture. Any thread; the sink paints it on its own.
    virtual void presentFrame(const QImage& frame) = 0;
    // The stream left this sink: it forgets the picture and the draw callback.
    virtual void clearFrame() = 0;
    virtual void setDrawCallback(DrawCallback callback) = 0;
    // How many pictures may wait to be shown so uneven arrival plays evenly;
    // 0 shows each picture as it comes.
    virtual void setRestoreDepth(int frames) { (void)frames; }
    // A sink that shows several windows, each with its own zoom and colours, converts for each
    // of them itself: the stream hands it the decoded picture instead and converts nothing.
    virtual bool convertsPictures() const { return false; }
    // The decoded picture, for a sink that converts pictures. The stream's thread, or the thread
    // that asked for a refresh.
    virtual void presentDecoded(const AVFrame* frame) { (void)frame; }

    std::shared_ptr<SinkGate> gate() const { return m_gate; }

protected:
    // A sink calls this first in its destructor, before its own members go.
    void closeGate() { m_gate->close(); }

private:
    std::shared_ptr<SinkGate> m_gate;
};

}  // namespace media
