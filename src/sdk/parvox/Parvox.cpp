/*
 * Gives callers the Parvox-named interface by handing calls to the QM_NET_ functions or straight
 * to StreamTable, so no stream state is kept here. Calls that start a stream yield a handle, and
 * the later ones pass it back to reach that stream. Where no QM_NET_ call is used, a lambda given
 * to StreamTable works on the stream itself, and its 1 reports success. Device alarms take a
 * separate path, through DeviceEventHub, which ties an event subscription to the stream's handle.
 */
#include "sdk/parvox/Parvox.h"

#include "sdk/media/MediaStream.h"
#include "sdk/media/PictureAdjust.h"
#include "sdk/qmagraccess/DeviceEventHub.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/qmagraccess/StreamTable.h"

#include <algorithm>

// The stream calls are those of QMAGRAccess: both libraries share the handle table.

int Parvox_Startup() { return QM_NET_Startup(); }
void Parvox_Cleanup() { QM_NET_Cleanup(); }
int Parvox_SetWaitTime(int connectSeconds, int value2, int value3) {
    return QM_NET_SetWaitTime(connectSeconds, value2, value3);
}

long Parvox_ClientStart(const media::DeviceLoginInfo* info, int) { return StreamTable::Instance().Start(info); }
long Parvox_ClientStartPrepared(const media::DeviceLoginInfo* info, media::StreamPrepare prepare) {
    // The lambda borrows prepare by reference and empties it by the move, so Start has to run it
    // before returning, and no more than once.
    return StreamTable::Instance().Start(info, [&prepare](media::StreamOptions& options) {
        options.prepare = std::move(prepare);
    });
}

int Parvox_ClientStartEvents(long handle, const media::DeviceLoginInfo* info, int eventPort) {
    if (!info || !info->callback || eventPort <= 0) return 0;
    // The event port replaces the record's own port, while address, user and password come from
    // the record. Streams that agree on all four share one connection in the hub.
    const EventSource events = EventSource::FromRecord(*info, eventPort);
    // The job carries its own copies of the source and the record, so it reads nothing through the
    // caller's pointer whenever it runs.
    const bool known = StreamTable::Instance().InLane(handle, [handle, events, record = *info] {
        // The hub derives the alarm channel from the record's channel code: code 21 gives 21 / 10
        // + 1 = 3. Attaching a handle again subscribes the new source before dropping the old one,
        // so an unchanged device keeps its connection.
        DeviceEventHub::Instance().AttachStream(handle, events, record);
    });
    // 1 means the handle was known, not that the device has accepted the event connection.
    return known ? 1 : 0;
}

// QM_NET_ClientStop also detaches the stream from its device's event channel.
int Parvox_ClientStop(long handle) { return QM_NET_ClientStop(handle); }
int Parvox_GetClientLinkState(long handle) { return QM_NET_GetClientLinkState(handle); }
int Parvox_ClientSetWnd(long handle, media::FrameSink* window) { return QM_NET_ClientSetWnd(handle, window); }
int Parvox_ClientStartRecord(long handle, const char* fileName, int seconds) {
    return QM_NET_ClientStartRecord(handle, fileName, seconds);
}
int Parvox_ClientStopRecord(long handle) { return QM_NET_ClientStopRecord(handle); }
int Parvox_ClientStartRecordAnother(long handle, const char* fileName, int seconds) {
    return QM_NET_ClientStartRecord_Another(handle, fileName, seconds);
}
int Parvox_ClientStopRecordAnother(long handle) { return QM_NET_ClientStopRecord_Another(handle); }
int Parvox_ClientCapturePicture(long handle, const char* fileName, int reserved) {
    return QM_NET_ClientCapturePicture(handle, fileName, reserved);
}
int Parvox_GetLastError() { return QM_NET_GetLastError(); }
int Parvox_ClientPlayAudio(long handle) { return QM_NET_ClientPlayAudio(handle); }
int Parvox_ClientStopAudio(long handle) { return QM_NET_ClientStopAudio(handle); }
int Parvox_ClientStartTalk(long handle) { return QM_NET_ClientStartTalk(handle); }
int Parvox_ClientStopTalk(long handle) { return QM_NET_ClientStopTalk(handle); }
int Parvox_GetBitStreamInfo(long handle, int* kbps, int* fps) {
    return QM_NET_GetBitStreamInfo(handle, kbps, fps, nullptr, nullptr);
}

int Parvox_GetBitStreamInfoEx(long handle, ParvoxPictureInfo* info) {
    if (!info) return 0;
    // The values land in locals first, so the caller's record stays untouched when the query
    // fails.
    int kbps = 0, fps = 0, width = 0, height = 0;
    if (!QM_NET_GetBitStreamInfo(handle, &kbps, &fps, &width, &height)) return 0;
    // The record's size and rate fields hold 16 bits, so a larger value wraps: 70000 would be
    // stored as 4464. The bit rate keeps its full width.
    info->width = static_cast<std::uint16_t>(width);
    info->height = static_cast<std::uint16_t>(height);
    info->fps = static_cast<std::uint16_t>(fps);
    info->kbps = kbps;
    return 1;
}

int Parvox_SetShowParam(long handle, int brightness, int contrast, int saturation, int hue, int restoreDefaults) {
    // A non-zero restoreDefaults makes the four passed values irrelevant.
    const media::ShowParams params =
        restoreDefaults ? media::ShowParams{} : media::ShowParamsFrom(brightness, contrast, saturation, hue);
    return StreamTable::Instance().Call(handle, [&](media::MediaStream& stream) {
        stream.setShowParams(params);
        return 1;
    });
}

int Parvox_GetShowParam(long handle, std::uint8_t* brightness, std::uint8_t* contrast, std::uint8_t* saturation,
                        std::uint8_t* hue) {
    return StreamTable::Instance().Call(handle, [&](media::MediaStream& stream) {
        // One copy serves all four outputs, and a caller may pass null for those it does not want.
        const media::ShowParams params = stream.showParams();
        if (brightness) *brightness = static_cast<std::uint8_t>(params.brightness);
        if (contrast) *contrast = static_cast<std::uint8_t>(params.contrast);
        if (saturation) *saturation = static_cast<std::uint8_t>(params.saturation);
        if (hue) *hue = static_cast<std::uint8_t>(params.hue);
        return 1;
    });
}

int Parvox_ShowRect(long handle, const QRect* rect) { return QM_NET_ShowRect(handle, rect); }

int Parvox_Ordinal7(long handle) { return QM_NET_RefreshDisplay(handle); }

int Parvox_SetDrawCallback(long handle, media::DrawCallback callback) {
    return QM_NET_SetDrawCallback(handle, std::move(callback));
}

int NET_SetRestoreFrame(long handle, int depth) {
    return StreamTable::Instance().Call(handle, [&](media::MediaStream& stream) {
        // A negative depth counts as 0: -3 becomes 0, while 4 stays 4.
        stream.setRestoreFrame(std::max(depth, 0));
        return 1;
    });
}

// Picture enhancement and overlays belong to the maker's own renderer; the engine shows
// pictures as they come, so these accept known handles and change nothing.
int NET_VideoEnhanceMode(long handle, int) {
    return StreamTable::Instance().Call(handle, [](media::MediaStream&) { return 1; });
}
int NET_UseOverlay(long handle, int, int) {
    return StreamTable::Instance().Call(handle, [](media::MediaStream&) { return 1; });
}
