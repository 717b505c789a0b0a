// Playback of a device's record file: the player library reads it over HTTP from the device's web
// port, the credentials in a request header, and shows it in the window the record's key names.
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/qmagraccess/QmRecords.h"
#include "sdk/qmagraccess/RecordAnswer.h"
#include "sdk/qmagraccess/RecordHttp.h"
#include "sdk/qmagraccess/StreamTable.h"
#include "sdk/qmavplayer/QmAvPlayer.h"
#include "sdk/media/ThreadReaper.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// State of one playback. The player gets a raw pointer to it for OnPicture, so a shared pointer
// must hold it until the port is closed. The callback is atomic because it can be changed while
// pictures arrive.
struct Playback {
    long handle = 0;
    int port = 0;
    std::uint32_t user = 0;
    std::atomic<QmNetDecodeCallBack> decode{nullptr};
};

// Guards the two tables and the key counter below. It is released before the player is called, so
// a slow port does not block the other handles.
std::mutex s_lock;
std::map<long, std::shared_ptr<Playback>> s_playbacks;
std::map<std::uint32_t, media::FrameSink*> s_windows;
std::uint32_t s_nextWindow = 1;

// The returned shared pointer keeps the playback object alive for the caller even if a stop
// removes it from the table meanwhile. The port may still be closed by then.
std::shared_ptr<Playback> Find(long handle) {
    std::lock_guard<std::mutex> guard(s_lock);
    auto found = s_playbacks.find(handle);
    return found == s_playbacks.end() ? nullptr : found->second;
}

// An unknown or removed key gives null, which goes on to QM_Play as it is.
media::FrameSink* WindowOf(std::uint32_t key) {
    std::lock_guard<std::mutex> guard(s_lock);
    auto found = s_windows.find(key);
    return found == s_windows.end() ? nullptr : found->second;
}

void OnPicture(int, const unsigned char* luma, int lumaSize, int width, int height, int lineSize, QM_FRAME_INFO* info,
               void* user) {
    auto* playback = static_cast<Playback*>(user);
    // Loaded once into a local, so the pointer tested is the pointer called even when it is
    // changed in between.
    if (QmNetDecodeCallBack decode = playback->decode.load())
        decode(playback->handle, luma, lumaSize, width, height, lineSize, info, playback->user);
}

// The player answers 0 for success; the library answers non-zero.
int PlayerCall(long handle, int (*call)(int port)) {
    const std::shared_ptr<Playback> playback = Find(handle);
    return playback && call(playback->port) == 0 ? 1 : 0;
}

// The window is let go of at once; the port's thread may still sit in a read from a device that
// froze, so it is ended beside the caller (often the UI thread), playback kept alive until then.
void Close(const std::shared_ptr<Playback>& playback) {
    // The picture callback is taken off first and the file is closed last. A clip still being
    // recorded is ended here too, without a call to PlaybackStopClip.
    QM_SetDecodeCallBack(playback->port, nullptr, nullptr);
    QM_StopRecord(playback->port);
    QM_Stop(playback->port);
    ThreadReaper::Instance().Reap([playback] { QM_CloseRecFile(playback->port); });
}

}  // namespace

std::uint32_t QM_NET_AddPlayWindow(media::FrameSink* window) {
    std::lock_guard<std::mutex> guard(s_lock);
    const std::uint32_t key = s_nextWindow++;
    s_windows[key] = window;
    return key;
}

void QM_NET_RemovePlayWindow(std::uint32_t key) {
    std::lock_guard<std::mutex> guard(s_lock);
    s_windows.erase(key);
}

// Returns 0 for success and -1 for failure, unlike the control calls below, where 0 means failure.
// The opened port has no playback handle yet; QM_NET_PlayBackPlayOpened gives it one.
int QM_NET_PlayBackOpen(long loginHandle, const media::DeviceLoginInfo* info, const RecordFileResult* file, int* port) {
    if (!port) return -1;
    *port = 0;
    if (!info || !file || QM_NET_LoginRefCount(loginHandle) == 0) return -1;
    const std::string_view name(file->name, strnlen(file->name, sizeof file->name));
    const devrecords::RecordSite site = devrecords::RecordSite::FromLogin(*info);
    // The name becomes part of the URL's path, so one with a slash, a blank or ".." is turned down
    // before the URL is built.
    if (!devrecords::IsSafeRecordName(name) || !site.IsUsable()) return -1;
    const QByteArray url = site.Url(devrecords::RecordFilePath(file->name));
    return QM_OpenRecUrl(url.constData(), site.AuthorizationHeader().constData(), RecordWaitMs(), port) == 0 ? 0 : -1;
}

// Takes over a non-zero port: when playing cannot start, also for a null info, the port is closed
// here and the caller must not close it again.
long QM_NET_PlayBackPlayOpened(const media::DeviceLoginInfo* info, int port) {
    if (!port) return -1;
    auto playback = std::make_shared<Playback>();
    playback->port = port;
    playback->user = info ? info->userValue : 0;
    // Set before QM_Play so that it is in place for the first picture. The user's own callback is
    // still null then, and OnPicture drops pictures until one is set.
    QM_SetDecodeCallBack(port, &OnPicture, playback.get());
    if (!info || QM_Play(port, WindowOf(static_cast<std::uint32_t>(info->reserved200))) != 0) {
        Close(playback);
        return -1;
    }
    // The handle is filled in before the table entry makes it findable. QM_NET_SetDecodeCallBack
    // needs that entry, so a user callback never sees handle 0.
    playback->handle = StreamTable::Instance().ReserveHandle();
    std::lock_guard<std::mutex> guard(s_lock);
    s_playbacks[playback->handle] = playback;
    return playback->handle;
}

// Opens and plays in one call. No cleanup is needed after a failure, because the second step
// closes the port itself.
long QM_NET_PlayBackStart(long loginHandle, const media::DeviceLoginInfo* info, const RecordFileResult* file, int) {
    int port = 0;
    if (QM_NET_PlayBackOpen(loginHandle, info, file, &port) != 0) return -1;
    return QM_NET_PlayBackPlayOpened(info, port);
}

int QM_NET_PlayBackStop(long playHandle) {
    std::shared_ptr<Playback> playback;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        auto found = s_playbacks.find(playHandle);
        if (found == s_playbacks.end()) return 0;
        playback = found->second;
        // Erased under the lock, so of two stops for one handle only one reaches Close; the other
        // returns 0.
        s_playbacks.erase(found);
    }
    Close(playback);
    return 1;
}

int QM_NET_PlayBackPause(long playHandle, int flag) {
    const std::shared_ptr<Playback> playback = Find(playHandle);
    // The flag is turned round for the player: 0 is passed on as 1, any other value as 0.
    return playback && QM_Pause(playback->port, flag == 0 ? 1 : 0) == 0 ? 1 : 0;
}

// Moves by seconds relative to the present position, backwards when negative. At 50 in a file of
// 60, +30 gives 80 and is cut to 60, while -70 gives -20 and is raised to 0.
int QM_NET_PlayBackSeek(long playHandle, int seconds) {
    const std::shared_ptr<Playback> playback = Find(playHandle);
    int now = 0, total = 0;
    if (!playback || QM_GetPlayTime(playback->port, &now) != 0) return 0;
    int target = std::max(0, now + seconds);
    // When the total time is unknown or 0, only the lower limit applies.
    if (QM_GetFileTotalTime(playback->port, &total) == 0 && total > 0) target = std::min(target, total);
    return QM_SetPlayTime(playback->port, target) == 0 ? 1 : 0;
}

// Codes 0 to 4 are passed on unchanged and 10 to 12 become negative steps. Other codes, such as 5
// or 13, return 0 before the handle is looked up.
int QM_NET_PlayBackSpeed(long playHandle, int code) {
    int step = 0;
    if (code >= 0 && code <= 4)
        step = code;
    else if (code >= 10 && code <= 12)
        step = 9 - code;  // 10 -> -1, 11 -> -2, 12 -> -3
    else
        return 0;
    const std::shared_ptr<Playback> playback = Find(playHandle);
    return playback && QM_SetSpeed(playback->port, step) == 0 ? 1 : 0;
}

int QM_NET_SetDecodeCallBack(long playHandle, QmNetDecodeCallBack callback) {
    const std::shared_ptr<Playback> playback = Find(playHandle);
    if (!playback) return 0;
    // Takes effect with the next picture that loads it; null turns delivery off while playback
    // goes on.
    playback->decode = callback;
    return 1;
}

int QM_NET_PlayBackCapture(long playHandle, const char* path, QM_SnapshotDone done) {
    return path ? PlaybackCapture(playHandle, path, std::move(done)) : 0;
}

// The answer holds only for this moment, so the functions below look the handle up again and
// return 0 if it has gone.
bool IsPlaybackHandle(long handle) { return Find(handle) != nullptr; }

int PlaybackCapture(long handle, const char* path, QM_SnapshotDone done) {
    const std::shared_ptr<Playback> playback = Find(handle);
    return playback && QM_Snapshot(playback->port, path, 0, std::move(done)) == 0 ? 1 : 0;
}

int PlaybackSound(long handle, bool on) { return PlayerCall(handle, on ? &QM_OpenSound : &QM_CloseSound); }

int PlaybackStartClip(long handle, const char* path) {
    const std::shared_ptr<Playback> playback = Find(handle);
    return playback && QM_StartRecord(playback->port, path, 0) == 0 ? 1 : 0;
}

int PlaybackStopClip(long handle, QM_ClipEnd* end) {
    const std::shared_ptr<Playback> playback = Find(handle);
    return playback && QM_StopRecord(playback->port, end) == 0 ? 1 : 0;
}

void StopAllPlaybacks() {
    std::map<long, std::shared_ptr<Playback>> playbacks;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        // The swap empties the table in one step, so a stop running at the same time cannot close
        // the same playback twice.
        playbacks.swap(s_playbacks);
    }
    for (auto& entry : playbacks) Close(entry.second);
}
