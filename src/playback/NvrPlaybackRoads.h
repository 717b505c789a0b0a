#pragma once
// Joins the playback window to the NVR record servers: the query panel's NVR search runs on an
// NvrSearch whose thread posts its news to the player view, the file list's NVR rows play through
// the player windows' stream sources, and the NVR download slots run NvrDownload. Made by the
// main window once its children exist, and ended before the player view, so no search thread
// outlives the view it posts to.
#include <QtCore/QStringList>
#include <memory>

namespace quaylet {

class CKVPlayerView;
class NvrSearch;
class TRemoteRecordQueryDlg;
struct DownloadSlot;
struct NvrSearchAsk;

class NvrPlaybackRoads {
public:
    NvrPlaybackRoads(CKVPlayerView* view, TRemoteRecordQueryDlg* panel);
    ~NvrPlaybackRoads();  // cancels a running search and waits for its thread
    NvrPlaybackRoads(const NvrPlaybackRoads&) = delete;
    NvrPlaybackRoads& operator=(const NvrPlaybackRoads&) = delete;

    NvrSearch& Search() { return *m_search; }
    // The body of an NVR download slot's worker thread.
    static void RunDownload(CKVPlayerView& view, int slotIndex, DownloadSlot& slot);
    // What the operator is told of a download's result (an NvrDownload::Result), in order; none
    // for a finished file. A cut transfer names the file its pictures were kept in (keptPath); a
    // write that failed (writeError, ENOSPC a full disk) is told as the cause, naming the folder.
    static QStringList FailureTexts(int result, const QString& keptPath = QString(), int writeError = 0);

private:
    void StartSearch(const NvrSearchAsk& ask);

    CKVPlayerView* m_view;
    std::unique_ptr<NvrSearch> m_search;
};

}  // namespace quaylet
