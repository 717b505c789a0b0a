/*
 * Turns integer ports into calls on shared PlayerPort objects kept in one process-wide map. An
 * open call builds and opens its source first; AddPort then registers the player under a new
 * number and starts its thread. Later calls copy the shared_ptr out under g_portsLock and release
 * the lock before they touch the player, so a close on another thread cannot destroy it in
 * mid-call. Closing reverses the order: the entry leaves the map first, then the thread is ended
 * outside the lock.
 */
#include "QmAvPlayer.h"

#include "ClipRecorder.h"
#include "FileSource.h"
#include "PlayerPort.h"
#include "StreamSource.h"
#include "sdk/media/FfmpegLog.h"

#include <map>
#include <memory>
#include <mutex>

using qmav::PlayerPort;

namespace {

// Every port of the process lives here, whichever part of the program opened it.
std::mutex g_portsLock;
std::map<int, std::shared_ptr<PlayerPort>> g_ports;
int g_lastPort = 0;

// Answers a counted reference, not a raw pointer: the player stays alive for the caller even when
// ClosePort erases the entry right after the lock is released. Null for an unknown or closed port.
std::shared_ptr<PlayerPort> FindPort(int port) {
    std::lock_guard<std::mutex> guard(g_portsLock);
    const auto found = g_ports.find(port);
    return found == g_ports.end() ? nullptr : found->second;
}

int AddPort(std::unique_ptr<qmav::PictureSource> source, int* port) {
    std::shared_ptr<PlayerPort> player;
    {
        std::lock_guard<std::mutex> guard(g_portsLock);
        // Counting under the lock gives two simultaneous opens different numbers. The increment
        // comes first, so the first port is 1 and 0 stays free to mean none.
        player = std::make_shared<PlayerPort>(++g_lastPort, std::move(source));
        g_ports.emplace(player->number(), player);
    }
    player->start();
    *port = player->number();
    return 0;
}

// Of two closes racing for the same port only one finds the entry; the other answers -1, so
// finish() is called from here once for each port.
int ClosePort(int port) {
    std::shared_ptr<PlayerPort> player;
    {
        std::lock_guard<std::mutex> guard(g_portsLock);
        const auto found = g_ports.find(port);
        if (found == g_ports.end()) return -1;
        // Moved out before the erase, so the player outlives its map entry and is not destroyed
        // while g_portsLock is held.
        player = std::move(found->second);
        g_ports.erase(found);
    }
    // Must stay outside g_portsLock: finish() waits for the port's thread, and a callback running
    // there may call a QM_ function that needs the same lock in FindPort. Holding it here would
    // deadlock both.
    player->finish();
    return 0;
}

// The cast relies on isStream() being true for StreamSource alone. The result is owned by the
// player, so a caller keeps its shared_ptr in a local for as long as it uses the pointer. A null
// player and a port of another kind both give null, which the callers turn into -1.
qmav::StreamSource* StreamOf(const std::shared_ptr<PlayerPort>& player) {
    return player && player->source().isStream() ? static_cast<qmav::StreamSource*>(&player->source()) : nullptr;
}

// Runs the call on the port when it exists; -1 otherwise.
template <typename Call>
int OnPort(int port, Call&& call) {
    const std::shared_ptr<PlayerPort> player = FindPort(port);
    if (!player) return -1;
    // Runs before OnPort returns, which is why the lambdas below may capture their caller's
    // parameters by reference.
    return call(*player);
}

}  // namespace

int QM_Initial() {
    media::InstallFfmpegLogFilter();
    return 0;
}

namespace {

// The port number is zeroed before anything can fail, so a failed open leaves "none" behind. The
// source is opened on the caller's thread, before a port exists: a failure uses up no number and
// starts no thread.
int OpenRecord(const char* name, qmav::FileSource::Origin origin, const char* headers, int timeoutMs, int* port) {
    if (!name || !*name || !port) return -1;
    *port = 0;
    QM_Initial();
    auto source = std::make_unique<qmav::FileSource>();
    if (!source->open(name, origin, headers ? headers : "", timeoutMs)) return -1;
    return AddPort(std::move(source), port);
}

}  // namespace

int QM_OpenRecFile(const char* path, int* port) {
    return OpenRecord(path, qmav::FileSource::Origin::LocalFile, nullptr, 0, port);
}

int QM_OpenRecUrl(const char* url, const char* headers, int timeoutMs, int* port) {
    return OpenRecord(url, qmav::FileSource::Origin::DeviceHttp, headers, timeoutMs, port);
}

int QM_CloseRecFile(int port) { return ClosePort(port); }

int QM_GetFileTotalTime(int port, int* seconds) {
    if (!seconds) return -1;
    return OnPort(port, [&](PlayerPort& player) {
        const std::optional<int> total = player.source().totalSeconds();
        *seconds = total.value_or(0);
        // A file without a known length writes 0 and still answers -1; an unknown port leaves the
        // caller's value untouched.
        return total ? 0 : -1;
    });
}

int QM_GetPlayTime(int port, int* seconds) {
    if (!seconds) return -1;
    return OnPort(port, [&](PlayerPort& player) {
        *seconds = player.playSeconds();
        return 0;
    });
}

int QM_SetPlayTime(int port, int seconds) {
    return OnPort(port, [&](PlayerPort& player) { return player.seek(seconds) ? 0 : -1; });
}

int QM_OpenStream(const QM_STREAM_PARAM* description, int* port) {
    if (!description || !port) return -1;
    *port = 0;
    QM_Initial();
    auto source = std::make_unique<qmav::StreamSource>(*description);
    if (!source->open()) return -1;
    // Taken before the move into AddPort. It stays valid below because the player found again owns
    // the source and is held by a shared_ptr.
    qmav::StreamSource* stream = source.get();
    const int result = AddPort(std::move(source), port);
    if (const std::shared_ptr<PlayerPort> player = FindPort(*port)) {
        std::weak_ptr<PlayerPort> weak = player;
        // The callback is stored in the source, which the player owns; a shared_ptr in it would
        // form a cycle and the player would never be freed. m_onInput has no lock, so feeding
        // starts only after this function has returned.
        stream->setOnInput([weak] {
            if (auto alive = weak.lock()) alive->wake();
        });
        player->setVertBlank(-1);
    }
    return result;
}

int QM_CloseStream(int port) { return ClosePort(port); }

// Parsing happens on the feeding thread, and the source's own codes (-2, -8, -9) pass through
// unchanged; -1 means no such stream port.
int QM_InputData(int port, const unsigned char* data, int length, const QM_FRAME_DESC* frame) {
    const std::shared_ptr<PlayerPort> player = FindPort(port);
    qmav::StreamSource* stream = StreamOf(player);
    return stream ? stream->input(data, length, frame) : -1;
}

int QM_GetVideoFrame(int port, int* picturesHeld) {
    const std::shared_ptr<PlayerPort> player = FindPort(port);
    qmav::StreamSource* stream = StreamOf(player);
    if (!stream || !picturesHeld) return -1;
    *picturesHeld = stream->picturesWaiting();
    return 0;
}

int QM_GetVideoBufferInfo(int port, int* capacity, int* used, int* picturesWaiting) {
    const std::shared_ptr<PlayerPort> player = FindPort(port);
    qmav::StreamSource* stream = StreamOf(player);
    if (!stream || !capacity || !used || !picturesWaiting) return -1;
    stream->bufferInfo(*capacity, *used, *picturesWaiting);
    return 0;
}

int QM_ResetVideoBuffer(int port) {
    const std::shared_ptr<PlayerPort> player = FindPort(port);
    qmav::StreamSource* stream = StreamOf(player);
    if (!stream) return -1;
    // Goes through the port because StreamSource::reset() alone would not wait for a decode
    // callback under way.
    player->resetStream(*stream);
    return 0;
}

int QM_SetDecodeCallBack(int port, QM_DecodeCallBack callback, void* user) {
    return OnPort(port, [&](PlayerPort& player) {
        player.setDecodeCallback(callback, user);
        return 0;
    });
}

int QM_Play(int port, media::FrameSink* window) {
    return OnPort(port, [&](PlayerPort& player) {
        player.play(window);
        return 0;
    });
}

int QM_Stop(int port) {
    return OnPort(port, [](PlayerPort& player) {
        player.stop();
        return 0;
    });
}

int QM_Pause(int port, int pause) {
    return OnPort(port, [&](PlayerPort& player) {
        player.pause(pause != 0);
        return 0;
    });
}

int QM_OneByOne(int port) {
    return OnPort(port, [](PlayerPort& player) {
        player.oneByOne();
        return 0;
    });
}

int QM_SetSpeed(int port, int step) {
    return OnPort(port, [&](PlayerPort& player) { return player.setSpeed(step) ? 0 : -1; });
}

int QM_GetSpeed(int port, int* step) {
    if (!step) return -1;
    return OnPort(port, [&](PlayerPort& player) {
        *step = player.speed();
        return 0;
    });
}

int QM_Refresh(int port) {
    return OnPort(port, [](PlayerPort& player) {
        player.refresh();
        return 0;
    });
}

int QM_SetVertBlank(int port, int flag) {
    return OnPort(port, [&](PlayerPort& player) {
        player.setVertBlank(flag);
        return 0;
    });
}

int QM_OpenSound(int port) {
    return OnPort(port, [](PlayerPort& player) { return player.openSound() ? 0 : -1; });
}

int QM_CloseSound(int port) {
    return OnPort(port, [](PlayerPort& player) {
        player.closeSound();
        return 0;
    });
}

// 0 means the picture was taken, not that it is on disk. For a null path or an unknown port, done
// is dropped without being called.
int QM_Snapshot(int port, const char* path, int, QM_SnapshotDone done) {
    if (!path) return -1;
    return OnPort(port, [&](PlayerPort& player) { return player.snapshot(path, std::move(done)) ? 0 : -1; });
}

int QM_StartRecord(int port, const char* path, int, int* error) {
    // Cleared first, so the -1 for a null path or an unknown port leaves 0 here and not an old
    // error number.
    if (error) *error = 0;
    if (!path) return -1;
    return OnPort(port, [&](PlayerPort& player) { return player.startRecord(path, error) ? 0 : -1; });
}

int QM_StopRecord(int port, QM_ClipEnd* end) {
    return OnPort(port, [&](PlayerPort& player) {
        const qmav::ClipRecorder::Ending ending = player.stopRecord();
        if (ending.whole) return 0;
        // Written only for a clip that did not end whole. On success or an unknown port it keeps
        // what the caller put in, so it should start out zeroed.
        if (end) *end = {ending.error, ending.keptSeconds, ending.askedSeconds};
        return -1;
    });
}

int QM_SetMSGCallBack(int port, QM_MsgCallBack callback, void* user) {
    return OnPort(port, [&](PlayerPort& player) {
        player.setMessageCallback(callback, user);
        return 0;
    });
}
