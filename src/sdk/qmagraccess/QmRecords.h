#pragma once
#include <functional>

// What the record search, the playback and the downloads share inside the library.

// The longest wait of one network step of a search or transfer (QM_NET_SetWaitTime).
void SetRecordWaitMs(int waitMs);
int RecordWaitMs();

// Playback handles share the stream handles' numbers; capture, sound and clips reach either.
bool IsPlaybackHandle(long handle);
int PlaybackCapture(long handle, const char* path, std::function<void(bool written)> done = nullptr);
int PlaybackSound(long handle, bool on);
int PlaybackStartClip(long handle, const char* path);
int PlaybackStopClip(long handle);
void StopAllPlaybacks();
void StopAllDownloads();
