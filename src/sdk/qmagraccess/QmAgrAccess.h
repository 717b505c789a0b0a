#pragma once
// The QMAGRAccess device library: log in to a device, then start streams on the login.
// Logins are shared per device (address, port, user) and counted, so two views of one
// device can log in and out independently. Every call taking a handle does nothing
// (returns 0) for an unknown or already stopped handle.
#include "sdk/media/DeviceLoginInfo.h"
#include "sdk/media/FrameSink.h"
#include "sdk/qmagraccess/RecordFileTypes.h"
#include "sdk/qmavplayer/QmAvTypes.h"

#include <QtCore/QRect>
#include <cstdint>
#include <functional>

// A login also opens the device's event channel (docs/device-protocol.md, "Device events").
// Each alarm reaches the message callback of every stream started on the login for that
// channel, with the stream's user value and code MSG_MOTION_DETECT, MSG_EVENT_201,
// MSG_VIDEO_LOST, MSG_ALARM_INPUT or MSG_EVENT_301. The value points to the alarm state
// below: a copy made for this one call and valid only during it, so a callback that posts
// it on copies the four bytes.
struct QmAlarmState {
    std::uint8_t channel;   // counted from 1
    std::uint8_t kind;      // 0 motion, 1 event 0x201, 2 video lost, 3 alarm input, 4 event 0x301
    std::uint8_t on;        // 1 while the alarm lasts, 0 when it ended
    std::uint8_t reserved;  // 0
};
static_assert(sizeof(QmAlarmState) == 4);

int QM_NET_Startup();
void QM_NET_Cleanup();
// connectSeconds: longest wait of one network step (5 when not positive); the other two
// values are kept for the library's own use.
int QM_NET_SetWaitTime(int connectSeconds, int value2, int value3);

long QM_NET_Login(const media::DeviceLoginInfo* info);
int QM_NET_Logout(long loginHandle);
// How many holders the login has; 0 when it is not logged in.
int QM_NET_LoginRefCount(long loginHandle);

long QM_NET_ClientStart(long loginHandle, const media::DeviceLoginInfo* info, int reserved);
int QM_NET_ClientStop(long handle);
// 0 linked .. 4 closed; -1 for an unknown handle.
int QM_NET_GetClientLinkState(long handle);
int QM_NET_ClientSetWnd(long handle, media::FrameSink* window);
int QM_NET_ClientStartRecord(long handle, const char* fileName, int seconds);
// As QM_NET_ClientStartRecord (the file is created beside, in the stream's lane), the recording
// taking its first picture no sooner than waitMs from now: a stream just started needs a moment.
// Returns at once.
int QM_NET_ClientStartRecordAfter(long handle, const char* fileName, int seconds, int waitMs);
// On a playback handle: 1 once the clip is whole on disk, 0 when it was cut short, end (when
// given) then telling what is kept and why.
int QM_NET_ClientStopRecord(long handle, QM_ClipEnd* end = nullptr);
int QM_NET_ClientStartRecord_Another(long handle, const char* fileName, int seconds);
int QM_NET_ClientStopRecord_Another(long handle);
// 1 once the picture is whole on disk under fileName (a name the caller claimed or one no file
// has); 0 otherwise, the file left as it was and QM_NET_GetLastError telling why.
int QM_NET_ClientCapturePicture(long handle, const char* fileName, int reserved);
// Why the calling thread's last picture capture failed: the system's error number (ENOSPC a full
// disk, ENOENT a missing folder ...), 0 when it succeeded or there was no picture to save.
int QM_NET_GetLastError();
int QM_NET_ClientPlayAudio(long handle);
int QM_NET_ClientStopAudio(long handle);
int QM_NET_ClientStartTalk(long handle);
int QM_NET_ClientStopTalk(long handle);
// kbps, frames per second, width, height; any may be null. 0 until a picture was decoded.
int QM_NET_GetBitStreamInfo(long handle, int* kbps, int* fps, int* width, int* height);
// The part of the picture to show in picture pixels, null for the whole picture.
int QM_NET_ShowRect(long handle, const QRect* rect);
// Shows the latest picture again, so a changed zoom or colour shows at once on a still picture;
// 0 before the first picture.
int QM_NET_RefreshDisplay(long handle);
int QM_NET_SetDrawCallback(long handle, media::DrawCallback callback);
// Pan-tilt-zoom: record byte 0 the channel index, byte 1 the operation code, sent to the
// device of the stream (QmPtz.h). 1 when the device accepted it, 0 otherwise or for an
// unknown handle; blocks for at most a few seconds.
int QM_NET_PTZCtrl(long handle, const unsigned char* record, int size = 2);  // size: 2 or 12 bytes

// Recordings kept on the device (docs/device-protocol.md, "Recordings"), reached on the login
// record's web port (portB) with its credentials.

// Messages of a download to the login record's callback; the value points to a 32-bit number.
constexpr long QM_MSG_DOWNLOAD_POS = 0x701;     // bytes written so far
constexpr long QM_MSG_DOWNLOAD_END = 0x702;     // the whole file is at its target (value: its size)
constexpr long QM_MSG_DOWNLOAD_FAILED = 0x703;  // the download ended without its file (value: a reason below)
enum QmDownloadFailure : std::int32_t {
    QM_DOWNLOAD_CONNECT = 1,  // the device did not answer or refused the file
    QM_DOWNLOAD_CUT = 2,      // the transfer stopped before the file's length
    QM_DOWNLOAD_WRITE = 3,    // the target could not be written
};

// Why a record search gave no list, so the operator can be told what to mend.
enum QmSearchFailure : std::int32_t {
    QM_SEARCH_NONE = 0,        // the device answered a list (perhaps an empty one)
    QM_SEARCH_NO_ANSWER = 1,   // not logged in, no connection, or no answer within the wait time
    QM_SEARCH_REFUSED = 2,     // the device refused the login record's user name and password
    QM_SEARCH_BAD_ANSWER = 3,  // any other answer: an error status, or a list that cannot be read
};

// Searches the login record's channel ((channelCode / 10) + 1) for the query's span and types.
// Non-zero when the device answered a well-formed list: results then holds the first
// min(count, capacity) files and count says how many the device listed. Otherwise failure, when
// given, says why. Blocks for at most the wait time (QM_NET_SetWaitTime).
int QM_NET_SearchRecordFile(long loginHandle, const media::DeviceLoginInfo* info, RecordFileQuery query,
                            RecordFileResult* results, int capacity, int* count, QmSearchFailure* failure = nullptr);

// Windows go into login records (+200) as 32-bit keys: a key for a window, and its release.
std::uint32_t QM_NET_AddPlayWindow(media::FrameSink* window);
void QM_NET_RemovePlayWindow(std::uint32_t key);

// Plays a found file in the window whose key is at +200 of the record; -1 when it cannot.
// The handle also takes QM_NET_ClientCapturePicture, QM_NET_ClientPlayAudio/StopAudio and
// QM_NET_ClientStartRecord/StopRecord.
long QM_NET_PlayBackStart(long loginHandle, const media::DeviceLoginInfo* info, const RecordFileResult* file,
                          int reserved);
// QM_NET_PlayBackStart in its two halves, for a window that must not wait on the device. The
// first opens the file on the device and may take as long as the device does; it runs on any
// thread: 0 with the player port in *port, -1 when it did not open. The second, on the window's
// thread, plays the opened port as QM_NET_PlayBackStart would and hands the port over: -1 when
// it cannot (the port is then closed). A port never played is closed with QM_CloseRecFile.
int QM_NET_PlayBackOpen(long loginHandle, const media::DeviceLoginInfo* info, const RecordFileResult* file, int* port);
long QM_NET_PlayBackPlayOpened(const media::DeviceLoginInfo* info, int port);
int QM_NET_PlayBackStop(long playHandle);
// flag: 0 while the window plays (it pauses), 1 while it is paused (it plays on).
int QM_NET_PlayBackPause(long playHandle, int flag);
// Seconds relative to the picture shown, negative back; non-zero on success.
int QM_NET_PlayBackSeek(long playHandle, int seconds);
// 0 normal, 1..4 faster steps, 10, 11, 12 one to three slower steps; non-zero on success.
int QM_NET_PlayBackSpeed(long playHandle, int code);
// Takes the picture a playback shows and answers at once: non-zero when it was taken. It is
// written on the library's thread, whole on disk or not at all; done then runs there, once, with
// the outcome (QM_SnapshotDone). (QM_NET_ClientCapturePicture on the handle does the same
// without telling the outcome.)
int QM_NET_PlayBackCapture(long playHandle, const char* path, QM_SnapshotDone done);
// Per picture, on the library's thread: the frame information's frameTime is milliseconds from
// the file's start; user is the login record's user value.
using QmNetDecodeCallBack = void (*)(long playHandle, const unsigned char* luma, int lumaSize, int width, int height,
                                     int lineSize, QM_FRAME_INFO* info, std::uint32_t user);
int QM_NET_SetDecodeCallBack(long playHandle, QmNetDecodeCallBack callback);

// Copies a found file to target on the library's thread, reporting through the record's
// callback: 0x701 as bytes arrive, then 0x702 or 0x703. The file appears at target only whole;
// a failed or stopped download leaves nothing there. 0 when it cannot start.
long QM_NET_DownloadRecordFileStart(long loginHandle, const media::DeviceLoginInfo* info,
                                    const RecordFileResult* file, const char* target);
// Why a download that failed (0x703, QM_DOWNLOAD_WRITE) could not write its file: the system's
// error number (ENOSPC a full disk ...); 0 otherwise. Asked before the handle is stopped.
int QM_NET_GetDownloadError(long downloadHandle);
// Ends the download (at once when it still runs) and forgets the handle; never calls back after.
int QM_NET_DownloadRecordFileStop(long downloadHandle);
