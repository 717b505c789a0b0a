#include "sdk/qmagraccess/StreamTable.h"

#include "sdk/media/MediaStream.h"
#include "sdk/media/ThreadReaper.h"

#include <vector>

namespace {

// The stream's thread is joined, and the stream destroyed, by the reaper, once what its lane
// holds (its start) is done: beforeEnd first.
void Reap(std::shared_ptr<media::MediaStream> stream, std::function<void()> beforeEnd = {}) {
    media::MediaStream* lane = stream.get();
    ThreadReaper::Instance().RunInLane(lane, [stream = std::move(stream), beforeEnd = std::move(beforeEnd)]() mutable {
        if (beforeEnd) beforeEnd();
        ThreadReaper::Instance().Reap([stream = std::move(stream)] { stream->stop(); });
    });
}

}  // namespace

StreamTable& StreamTable::Instance() {
    // The reaper is made first, so it goes last: a stream still in the table at exit hands its
    // files' close to it.
    ThreadReaper::Instance();
    static StreamTable table;
    return table;
}

long StreamTable::Start(const media::DeviceLoginInfo* info,
                        const std::function<void(media::StreamOptions&)>& adjust) {
    if (!info) return 0;
    std::shared_ptr<media::MediaStream> stream;
    long handle = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        media::StreamOptions options = media::StreamOptionsFromLoginInfo(*info, m_nextHandle);
        options.waitMs = m_waitMs;
        if (adjust) adjust(options);
        // An address a preparation will ask for may still be missing; none at all is unusable.
        if (options.address.empty() && !options.prepare) return 0;
        handle = m_nextHandle++;
        stream = std::make_shared<media::MediaStream>(std::move(options));
        m_streams[handle] = stream;
    }
    // Making a thread may take long on a loaded machine (hundreds of alarm recordings starting at
    // once): done beside. A stop asked before it ran starts nothing.
    ThreadReaper::Instance().RunInLane(stream.get(), [stream] { stream->startUnlessStopped(); });
    return handle;
}

bool StreamTable::InLane(long handle, std::function<void()> work) {
    std::shared_ptr<media::MediaStream> stream;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_streams.find(handle);
        if (found == m_streams.end()) return false;
        stream = found->second;
    }
    ThreadReaper::Instance().RunInLane(stream.get(), std::move(work));
    return true;
}

bool StreamTable::Stop(long handle, std::function<void()> beforeEnd) {
    std::shared_ptr<media::MediaStream> stream;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_streams.find(handle);
        if (found == m_streams.end()) return false;
        stream = std::move(found->second);
        m_streams.erase(found);
    }
    // The caller does not wait for the thread: it may be inside a network call until FFmpeg next
    // looks at the stop. The stream has let go of all the caller's things by now.
    stream->requestStop();
    Reap(std::move(stream), std::move(beforeEnd));
    return true;
}

bool StreamTable::With(long handle, const std::function<void(media::MediaStream&)>& action) {
    std::shared_ptr<media::MediaStream> stream;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_streams.find(handle);
        if (found == m_streams.end()) return false;
        stream = found->second;
    }
    action(*stream);
    return true;
}

int StreamTable::Call(long handle, const std::function<int(media::MediaStream&)>& action) {
    int result = 0;
    With(handle, [&](media::MediaStream& stream) { result = action(stream); });
    return result;
}

void StreamTable::StopAll() {
    std::map<long, std::shared_ptr<media::MediaStream>> streams;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        streams.swap(m_streams);
    }
    // All are told first, so they end together rather than one after the other.
    for (auto& entry : streams) entry.second->requestStop();
    for (auto& entry : streams) Reap(std::move(entry.second));
    ThreadReaper::Instance().WaitAll();
}

void StreamTable::SetWaitMs(int waitMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waitMs = waitMs;
}

long StreamTable::ReserveHandle() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nextHandle++;
}
