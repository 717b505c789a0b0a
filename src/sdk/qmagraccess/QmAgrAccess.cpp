/*
 * Carries out the library's calls by handing each to the stream table, the playback functions or
 * the device event hub. The state kept here is the table of logins, guarded by s_loginLock, and
 * each thread's last capture error. A login subscribes to its device's event channel; a stream
 * started on it copies the login's event source and, when its record has a callback, joins the
 * channel in its own lane. The hub is called with s_loginLock released, so a login or logout looks
 * up or removes its session in a separate step.
 */
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/media/PictureFile.h"

#include "sdk/media/MediaStream.h"
#include "sdk/qmagraccess/DeviceEventHub.h"
#include "sdk/qmagraccess/QmPtz.h"
#include "sdk/qmagraccess/QmRecords.h"
#include "sdk/qmagraccess/StreamTable.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// One device's login, shared by its holders. eventSubscription is 0 until the first login's
// Subscribe has returned, and stays 0 when the device has no event port.
struct LoginSession {
    std::string deviceKey;
    int holders = 0;
    EventSource events;       // the device's event channel, which the login keeps open
    long eventSubscription = 0;
};

std::mutex s_loginLock;
std::map<long, LoginSession> s_logins;
long s_nextLogin = 1;

// strnlen bounds the reads, as a full array may have no terminator. The line feeds keep
// neighbouring fields from running together.
std::string DeviceKey(const media::DeviceLoginInfo& info) {
    return std::string(info.address, strnlen(info.address, sizeof info.address)) + '\n' +
           std::to_string(info.port) + '\n' + std::string(info.user, strnlen(info.user, sizeof info.user));
}

// The login's event source; false when it is not logged in.
bool LoginEvents(long loginHandle, EventSource& events) {
    std::lock_guard<std::mutex> guard(s_loginLock);
    auto found = s_logins.find(loginHandle);
    if (found == s_logins.end()) return false;
    // A copy, so the caller can go on using it once the lock is released, even if the login ends.
    events = found->second.events;
    return true;
}

// The actions passed here may hold references to their caller's arguments, so they must have run
// by the time this returns. Work left to a lane copies what it needs instead, as in
// QM_NET_ClientStart.
int OnStream(long handle, const std::function<int(media::MediaStream&)>& action) {
    return StreamTable::Instance().Call(handle, action);
}

}  // namespace

int QM_NET_Startup() { return 1; }

void QM_NET_Cleanup() {
    StopAllDownloads();
    StopAllPlaybacks();
    // Streams first: their lanes may still hold a join to the device's event connection, which
    // must have run before the connections close, or it would open one again.
    StreamTable::Instance().StopAll();
    DeviceEventHub::Instance().CloseAll();
    std::lock_guard<std::mutex> guard(s_loginLock);
    // Sessions go whatever their holder count. s_nextLogin runs on, so a handle from before the
    // cleanup does not name a later login.
    s_logins.clear();
}

int QM_NET_SetWaitTime(int connectSeconds, int, int) {
    // One wait serves streams, event connections and recordings alike: 3 gives 3000 ms, 0 or a
    // negative value 5000 ms.
    const int waitMs = (connectSeconds > 0 ? connectSeconds : 5) * 1000;
    StreamTable::Instance().SetWaitMs(waitMs);
    DeviceEventHub::Instance().SetWaitMs(waitMs);
    SetRecordWaitMs(waitMs);
    return 1;
}

// Returns 0 for a null record or an empty address; handles start at 1, so 0 is free to mean
// failure.
long QM_NET_Login(const media::DeviceLoginInfo* info) {
    if (!info || info->address[0] == '\0') return 0;
    const std::string key = DeviceKey(*info);
    long handle = 0;
    {
        std::lock_guard<std::mutex> guard(s_loginLock);
        for (auto& [existing, session] : s_logins) {
            if (session.deviceKey == key) {
                // A further holder adds no subscription: the session keeps the event source of its
                // first login.
                ++session.holders;
                return existing;
            }
        }
        handle = s_nextLogin++;
        // Entered before subscribing, so that a login for the same device on another thread finds
        // this session instead of making a second one.
        s_logins[handle] = LoginSession{key, 1, EventSource::FromRecord(*info, info->portB), 0};
    }
    // The login holds its device's event channel (port value B, the device's HTTP port) from
    // now until its last holder logs out; a record without that port opens none.
    const long subscription =
        DeviceEventHub::Instance().Subscribe(EventSource::FromRecord(*info, info->portB), EventListener{});
    {
        // The session is looked up again because the lock was released meanwhile: QM_NET_Cleanup
        // may have emptied the table, or other holders' logouts may have ended it. Whoever removed
        // it saw subscription 0, so this call must give back its own.
        std::lock_guard<std::mutex> guard(s_loginLock);
        auto found = s_logins.find(handle);
        if (found != s_logins.end()) {
            found->second.eventSubscription = subscription;
            return handle;
        }
    }
    DeviceEventHub::Instance().Unsubscribe(subscription);  // logged out meanwhile
    return handle;
}

// With two holders the first logout counts down to 1 and leaves the channel open; the second
// removes the session and unsubscribes. Streams started on the login are not stopped.
int QM_NET_Logout(long loginHandle) {
    long subscription = 0;
    {
        std::lock_guard<std::mutex> guard(s_loginLock);
        auto found = s_logins.find(loginHandle);
        if (found == s_logins.end()) return 0;
        if (--found->second.holders > 0) return 1;
        subscription = found->second.eventSubscription;
        s_logins.erase(found);
    }
    DeviceEventHub::Instance().Unsubscribe(subscription);
    return 1;
}

int QM_NET_LoginRefCount(long loginHandle) {
    std::lock_guard<std::mutex> guard(s_loginLock);
    auto found = s_logins.find(loginHandle);
    return found == s_logins.end() ? 0 : found->second.holders;
}

// An unknown login is refused before any stream is started. The record is read through info once
// Start has given a handle, so Start must return 0 for a null info.
long QM_NET_ClientStart(long loginHandle, const media::DeviceLoginInfo* info, int) {
    EventSource events;
    if (!LoginEvents(loginHandle, events)) return 0;
    const long handle = StreamTable::Instance().Start(info);
    if (handle == 0) return 0;
    RememberPtzTarget(handle, *info);
    // The hub's lock is shared with every device's event thread: taken beside, in the stream's
    // order (after its start, before its stop).
    if (info->callback)
        StreamTable::Instance().InLane(handle, [handle, events, record = *info] {
            // May run after QM_NET_ClientStart has returned, hence the copies of the event source
            // and the whole record.
            DeviceEventHub::Instance().AttachStream(handle, events, record);
        });
    return handle;
}

int QM_NET_ClientStop(long handle) {
    ForgetPtzTarget(handle);
    // The detach is passed for every stream, including those that had no callback and never
    // attached.
    return StreamTable::Instance().Stop(handle, [handle] { DeviceEventHub::Instance().DetachStream(handle); }) ? 1 : 0;
}

int QM_NET_GetClientLinkState(long handle) {
    int state = -1;
    // Uses With and a preset -1, because 0 here means linked and could not also stand for an
    // unknown handle.
    StreamTable::Instance().With(handle, [&](media::MediaStream& stream) { state = stream.linkState(); });
    return state;
}

int QM_NET_ClientSetWnd(long handle, media::FrameSink* window) {
    return OnStream(handle, [&](media::MediaStream& stream) {
        stream.setSink(window);
        return 1;
    });
}

int QM_NET_ClientStartRecord(long handle, const char* fileName, int seconds) {
    if (!fileName) return 0;
    // Playbacks are not in the stream table, so they are told apart first. A playback clip takes
    // no length: seconds is not used for it.
    if (IsPlaybackHandle(handle)) return PlaybackStartClip(handle, fileName);
    return OnStream(handle, [&](media::MediaStream& stream) { return stream.startRecord(fileName, seconds) ? 1 : 0; });
}

int QM_NET_ClientStartRecordAfter(long handle, const char* fileName, int seconds, int waitMs) {
    if (!fileName) return 0;
    return OnStream(handle,
                    [&](media::MediaStream& stream) { return stream.startRecord(fileName, seconds, waitMs) ? 1 : 0; });
}

// For a stream, end is left untouched; it is filled for playback handles.
int QM_NET_ClientStopRecord(long handle, QM_ClipEnd* end) {
    if (IsPlaybackHandle(handle)) return PlaybackStopClip(handle, end);
    return OnStream(handle, [](media::MediaStream& stream) {
        stream.stopRecord();
        return 1;
    });
}

int QM_NET_ClientStartRecord_Another(long handle, const char* fileName, int seconds) {
    if (!fileName) return 0;
    return OnStream(handle,
                    [&](media::MediaStream& stream) { return stream.startRecordAnother(fileName, seconds) ? 1 : 0; });
}

int QM_NET_ClientStopRecord_Another(long handle) {
    return OnStream(handle, [](media::MediaStream& stream) {
        stream.stopRecordAnother();
        return 1;
    });
}

namespace {
// One per thread, so a capture on another thread cannot replace the error before the caller asks
// for it.
thread_local int t_lastError = 0;
}  // namespace

int QM_NET_GetLastError() { return t_lastError; }

int QM_NET_ClientCapturePicture(long handle, const char* fileName, int) {
    // Cleared first, so that a null name or an unknown handle does not leave an earlier capture's
    // error standing.
    t_lastError = 0;
    if (!fileName) return 0;
    if (IsPlaybackHandle(handle)) return PlaybackCapture(handle, fileName);
    return OnStream(handle, [&](media::MediaStream& stream) {
        const int written = stream.capturePicture(fileName);
        // Only a positive result is kept as an error number; other failures return 0 with the
        // error still 0. The action must run on the calling thread, since t_lastError belongs to
        // the thread that writes it.
        if (written > 0) t_lastError = written;
        return written == media::kPictureWritten ? 1 : 0;
    });
}

int QM_NET_ClientPlayAudio(long handle) {
    if (IsPlaybackHandle(handle)) return PlaybackSound(handle, true);
    return OnStream(handle, [](media::MediaStream& stream) { return stream.playAudio() ? 1 : 0; });
}

int QM_NET_ClientStopAudio(long handle) {
    if (IsPlaybackHandle(handle)) return PlaybackSound(handle, false);
    return OnStream(handle, [](media::MediaStream& stream) {
        stream.stopAudio();
        return 1;
    });
}

int QM_NET_ClientStartTalk(long handle) {
    return OnStream(handle, [](media::MediaStream& stream) { return stream.startTalk() ? 1 : 0; });
}

// The 1 says that the stream was found, not that a talk was under way; the other stop calls on
// streams answer likewise.
int QM_NET_ClientStopTalk(long handle) {
    return OnStream(handle, [](media::MediaStream& stream) {
        stream.stopTalk();
        return 1;
    });
}

int QM_NET_GetBitStreamInfo(long handle, int* kbps, int* fps, int* width, int* height) {
    return OnStream(handle, [&](media::MediaStream& stream) {
        media::BitStreamInfo info;
        // On failure the caller's values stay as they were.
        if (!stream.bitStreamInfo(info)) return 0;
        if (kbps) *kbps = info.kbps;
        if (fps) *fps = info.fps;
        if (width) *width = info.width;
        if (height) *height = info.height;
        return 1;
    });
}

int QM_NET_ShowRect(long handle, const QRect* rect) {
    return OnStream(handle, [&](media::MediaStream& stream) {
        stream.setShowRect(rect ? std::optional<QRect>(*rect) : std::nullopt);
        // Redraws at once so a still picture shows the new part. The result is ignored: before the
        // first picture there is nothing to redraw, yet the rectangle is set.
        stream.refreshDisplay();
        return 1;
    });
}

int QM_NET_RefreshDisplay(long handle) {
    return OnStream(handle, [](media::MediaStream& stream) { return stream.refreshDisplay() ? 1 : 0; });
}

int QM_NET_SetDrawCallback(long handle, media::DrawCallback callback) {
    return OnStream(handle, [&](media::MediaStream& stream) {
        // Moves the caller's argument through the captured reference, so the action can deliver
        // the callback only once.
        stream.setDrawCallback(std::move(callback));
        return 1;
    });
}

// QM_NET_PTZCtrl: QmPtz.cpp.
