#pragma once
// Waits for stopped streams to end, beside whoever stopped them. A stream told to stop may still
// be inside a network call until FFmpeg next looks at its stop flag; the caller (often the UI
// thread) hands the stream over and goes on. The reaper owns the stream until its thread has
// ended, so nothing the thread uses goes away under it. Its own thread runs only while there
// is a stream to wait for.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace media {
class MediaStream;
}

class StreamReaper {
public:
    static StreamReaper& Instance();
    ~StreamReaper();  // waits for every stream handed over

    // Any thread. The stream should already have been told to stop (MediaStream::requestStop).
    void Reap(std::shared_ptr<media::MediaStream> stream);
    // Returns once every stream handed over so far has ended and the reaper's thread with them.
    void WaitAll();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<media::MediaStream>> m_streams;
    bool m_running = false;
    std::thread m_worker;
};
