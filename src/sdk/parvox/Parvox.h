#pragma once
// The Parvox device library: one call connects and starts a stream. It runs on the same
// stream engine and handle table as QMAGRAccess, so the NET_ picture calls take a handle
// of either library. Unknown or stopped handles make every call do nothing (return 0).
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/media/FrameSink.h"
#include "sdk/media/MediaTypes.h"

#include <QtCore/QRect>
#include <cstdint>

int Parvox_Startup();
void Parvox_Cleanup();
int Parvox_SetWaitTime(int connectSeconds, int value2, int value3);

long Parvox_ClientStart(const media::DeviceLoginInfo* info, int reserved);
// As Parvox_ClientStart, for a record that prepare completes on the stream's own thread before
// the first connection (the caller never waits for it); the handle is there at once.
long Parvox_ClientStartPrepared(const media::DeviceLoginInfo* info, media::StreamPrepare prepare);
// A device's stream relayed by a transfer server (TransferStream.cpp).
long NET_ClientStart_Trans(const media::DeviceLoginInfo* server, const media::DeviceLoginInfo* device, int mode);
// The stream's device reports its alarms on eventPort, its HTTP port (docs/device-protocol.md,
// "Device events"): from now until the stream stops, the record's message callback also gets
// the alarms of the record's channel, with this handle and the record's user value. The
// streams of one device share one event connection. 0 for an unknown handle, a record without
// a callback or no port.
int Parvox_ClientStartEvents(long handle, const media::DeviceLoginInfo* info, int eventPort);
// Also ends the stream's alarms.
int Parvox_ClientStop(long handle);
int Parvox_GetClientLinkState(long handle);
int Parvox_ClientSetWnd(long handle, media::FrameSink* window);
int Parvox_ClientStartRecord(long handle, const char* fileName, int seconds);
int Parvox_ClientStopRecord(long handle);
int Parvox_ClientStartRecordAnother(long handle, const char* fileName, int seconds);
int Parvox_ClientStopRecordAnother(long handle);
int Parvox_ClientCapturePicture(long handle, const char* fileName, int reserved);
// Why the calling thread's last picture capture failed (QM_NET_GetLastError).
int Parvox_GetLastError();
int Parvox_ClientPlayAudio(long handle);
int Parvox_ClientStopAudio(long handle);
int Parvox_ClientStartTalk(long handle);
int Parvox_ClientStopTalk(long handle);
int Parvox_GetBitStreamInfo(long handle, int* kbps, int* fps);
// Picture size and stream values, laid out as the caller's picture-information record.
struct ParvoxPictureInfo {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t fps;
    std::uint8_t unused[2];
    std::int32_t kbps;
};
int Parvox_GetBitStreamInfoEx(long handle, ParvoxPictureInfo* info);
// Picture parameters 0..255; restoreDefaults non-zero puts back the neutral 128s.
int Parvox_SetShowParam(long handle, int brightness, int contrast, int saturation, int hue, int restoreDefaults);
int Parvox_GetShowParam(long handle, std::uint8_t* brightness, std::uint8_t* contrast, std::uint8_t* saturation,
                        std::uint8_t* hue);
int Parvox_ShowRect(long handle, const QRect* rect);
// Shows the latest picture again with the current rectangle (commits a zoom).
int Parvox_Ordinal7(long handle);
int Parvox_SetDrawCallback(long handle, media::DrawCallback callback);

int NET_SetRestoreFrame(long handle, int depth);
int NET_VideoEnhanceMode(long handle, int mode);
int NET_UseOverlay(long handle, int value1, int value2);
