#pragma once
#include "sdk/qmavplayer/QmAvTypes.h"

#include <functional>

// What the record search, the playback and the downloads share inside the library.

// The longest wait of one network step of a search or transfer (QM_NET_SetWaitTime).
void SetRecordWaitMs(int waitMs);
int RecordWaitMs();

// Playback handles share the stream handles' numbers; capture, sound and clips reach either.
bool IsPlaybackHandle(long handle);
int PlaybackCapture(long handle, const char* path, QM_SnapshotDone done = nullptr);
int PlaybackSound(long handle, bool on);
int PlaybackStartClip(long handle, const char* path);
// 1 once the clip is whole on disk; 0 otherwise, end (when given) telling what is kept and why.
int PlaybackStopClip(long handle, QM_ClipEnd* end = nullptr);
void StopAllPlaybacks();
void StopAllDownloads();
