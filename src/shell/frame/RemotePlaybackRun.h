#pragma once
// Runs the remote playback of the playback library: its facade built, given the request, run
// modally and destroyed, which logs out the device logins the library opened.
struct RemotePlaybackRequest;

void RunRemotePlaybackLibrary(const RemotePlaybackRequest& request);
