/*
 * Hands a playback request to a local library object, setting languages, folders and the local
 * file permission before the window opens.
 */
#include "shell/frame/RemotePlaybackRun.h"

#include "playback/CQuayletDIALOG.h"
#include "shell/frame/TMenuToolDlg.h"

void RunRemotePlaybackLibrary(const RemotePlaybackRequest& request) {
    CQuayletDIALOG playback;
    playback.InitQuaylet(request.languageId, &request.pictureFolder, &request.clipFolder, &request.downloadFolder,
                         request.deviceTree, request.unused);
    playback.AllowLocalFiles(request.localFilesAllowed);
    playback.PopupQuaylet();
}
