#pragma once
// The running streams of the device libraries by their integer handles. Handles are
// never reused, so a handle stopped twice, or one that never existed, finds nothing
// and the call does nothing (the pop-up and the grid may close the same stream).
#include "sdk/media/DeviceLoginInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace media {
class MediaStream;
}

class StreamTable {
public:
    static StreamTable& Instance();

    // Starts a stream for the record and returns its handle at once; 0 for an unusable record (no
    // address, and no preparation to ask for one). The stream is in the table from now on, and its
    // thread starts beside (the stream's lane of ThreadReaper): the caller, often the UI thread,
    // does not wait for a thread to be made. adjust, when given, changes the options made from the
    // record before the stream starts.
    long Start(const media::DeviceLoginInfo* info,
               const std::function<void(media::StreamOptions&)>& adjust = {});
    // Runs work beside, in the stream's lane: after its start and whatever was handed over
    // before, and before its stop's work. False for an unknown handle.
    bool InLane(long handle, std::function<void()> work);
    // Stops and forgets the stream without waiting for anything: once it returns, the stream
    // reports nothing more and is let go of its window; its files are closed beside (each whole,
    // program exit waits for it). beforeEnd, when given, runs in the stream's lane once its start
    // is done, before the thread is joined (ThreadReaper). False for an unknown handle.
    bool Stop(long handle, std::function<void()> beforeEnd = {});
    // Runs the action on the stream under the table's lock; false for an unknown handle.
    bool With(long handle, const std::function<void(media::MediaStream&)>& action);
    // The action's result, 0 for an unknown handle.
    int Call(long handle, const std::function<int(media::MediaStream&)>& action);
    // Stops every stream and waits until all their threads have ended, those stopped earlier too.
    void StopAll();
    // A handle number for another kind of handle (playbacks, downloads), so that no two handles
    // of the library are ever equal.
    long ReserveHandle();

    // Longest time one network step may block, for streams started from now on.
    void SetWaitMs(int waitMs);

private:
    std::mutex m_lock;
    std::map<long, std::shared_ptr<media::MediaStream>> m_streams;
    long m_nextHandle = 1;
    int m_waitMs = 5000;
};
