#pragma once
// The player library: record files and fed NVR streams, each behind an integer
// port (0 is none; a port number is never handed out twice in a run). Every
// call answers 0 on success; a call on an unknown or closed port does nothing
// and answers -1. Each port plays on its own thread; callbacks run there.
#include "QmAvTypes.h"

#include <functional>

namespace media {
class FrameSink;
}

// Prepares the library; safe to call any number of times.
int QM_Initial();

// Files: a UTF-8 path. The port shows nothing until QM_Play.
int QM_OpenRecFile(const char* path, int* port);
// A record file on a web server: an http URL without credentials, headers (each line ended by
// "\r\n", for instance the Authorization) sent with every request, and the longest wait of one
// network step. Closed with QM_CloseRecFile.
int QM_OpenRecUrl(const char* url, const char* headers, int timeoutMs, int* port);
int QM_CloseRecFile(int port);
// Seconds of the whole file, from the container; -1 when it tells none.
int QM_GetFileTotalTime(int port, int* seconds);
int QM_GetPlayTime(int port, int* seconds);
// Exact: the picture due at that second is shown, at once also while paused.
int QM_SetPlayTime(int port, int seconds);

// Streams of H.264 units, described by a 20-byte block.
int QM_OpenStream(const QM_STREAM_PARAM* description, int* port);
int QM_CloseStream(int port);
// One unit (with or without start code). -8: no room for its bytes, -9: too many
// pictures waiting (the caller retries); -2: larger than the whole buffer or no data.
int QM_InputData(int port, const unsigned char* data, int length, const QM_FRAME_DESC* frame);
int QM_GetVideoFrame(int port, int* picturesHeld);
int QM_GetVideoBufferInfo(int port, int* capacity, int* used, int* picturesWaiting);
// Drops every waiting picture; playing goes on from the next keyframe fed.
int QM_ResetVideoBuffer(int port);
int QM_SetDecodeCallBack(int port, QM_DecodeCallBack callback, void* user);

// Both kinds of port.
int QM_Play(int port, media::FrameSink* window);
int QM_Stop(int port);
int QM_Pause(int port, int pause);
// Shows the next picture and stays paused on it until QM_Pause(port, 0).
int QM_OneByOne(int port);
// Step s plays at 2^s times normal speed: -4..4 for files; 0, 1, -1, -2, -3 for streams.
int QM_SetSpeed(int port, int step);
int QM_GetSpeed(int port, int* step);
// Draws the current picture again at the window's present size.
int QM_Refresh(int port);
int QM_SetVertBlank(int port, int flag);
int QM_OpenSound(int port);
int QM_CloseSound(int port);
// The shown picture at its own size; ".bmp" writes a bitmap, anything else JPEG. Answers 0 when
// a picture is shown and was taken (-1 otherwise, and done never runs); converting and writing
// it happen on the port's thread, so the caller is never held up by them. The file is replaced
// whole or not at all. Once it is written QM_MSG_SHOT_FINISHED follows with the path; done runs
// with the outcome either way, also when the port is closed meanwhile.
int QM_Snapshot(int port, const char* path, int reserved, QM_SnapshotDone done = nullptr);
// A clip from the keyframe at or before the shown picture, packets copied as they are.
// error (when given): why the file could not be written (ENOSPC a full disk ...), else 0.
int QM_StartRecord(int port, const char* path, int reserved, int* error = nullptr);
// Ends the clip: 0 once it is whole on disk (or none ran); -1 when a write failed or the file went
// away meanwhile, end (when given) then telling what is kept and why.
int QM_StopRecord(int port, QM_ClipEnd* end = nullptr);
// With a null callback: once this returns, no message callback of the port runs.
int QM_SetMSGCallBack(int port, QM_MsgCallBack callback, void* user);
