#include "playback/NvrPlaybackRoads.h"

#include "playback/CKVPlayerView.h"
#include "playback/DownloadSlot.h"
#include "playback/MyMessageBox.h"
#include "playback/NvrDownload.h"
#include "playback/NvrSearch.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/TRemoteRecordQueryDlg.h"
#include "platform/FileFaultText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace quaylet {

NvrPlaybackRoads::NvrPlaybackRoads(CKVPlayerView* view, TRemoteRecordQueryDlg* panel) : m_view(view) {
    // The search thread never touches a widget: each piece of news is posted to the view in order.
    NvrSearchHandlers handlers;
    handlers.begin = [view] { PostMsg(view, WM_RECSEARCH_BEGIN, 0, 0); };
    handlers.entry = [view](const nvr::RemoteFileEntry& entry) {
        PostMsg(view, WM_RECSEARCH_ROW, 0, 0, std::make_unique<nvr::RemoteFileEntry>(entry));
    };
    handlers.linuxBatchDone = [view] { PostMsg(view, WM_RECSEARCH_BATCH, 0, 0); };
    // An incomplete answer carries the text that tells it.
    handlers.end = [view](NvrSearchEnd end) { PostMsg(view, WM_RECSEARCH_END, WPARAM(NvrSearch::EndTextCode(end)), 0); };
    handlers.refused = [view](int result) {
        PostMsg(view, WM_RECSEARCH_REFUSED, WPARAM(NvrSearch::ErrorTextCode(NvrSearch::Result(result))), 0);
    };
    m_search = std::make_unique<NvrSearch>(std::move(handlers));

    panel->SetNvrSearch([this](const NvrSearchAsk& ask) { StartSearch(ask); });
    panel->SetNvrSearchCancel([this] { m_search->CancelNvrSearch(); });
    view->SetNvrFilePlayer([view](int sourceKind, const QString& fileName) {
        if (sourceKind == nvr::kPcNvr) return view->PlayPcNvrFile(fileName);
        if (sourceKind == nvr::kLinuxNvr) return view->PlayLinuxNvrFile(fileName);
        return false;
    });
    view->SetNvrDownloadWorker(&NvrPlaybackRoads::RunDownload);
}

NvrPlaybackRoads::~NvrPlaybackRoads() {
    m_search->CancelNvrSearch();
    // Closing the connection wakes the search thread at once, so the join does not wait on an
    // NVR that goes on sending.
    m_search.reset();
}

void NvrPlaybackRoads::StartSearch(const NvrSearchAsk& ask) {
    nvr::SearchRequest request;
    request.recordType = std::uint32_t(ask.recordType);
    request.channel = std::uint32_t(ask.channel);
    request.day = ask.dateText;
    // A connection or request that fails is told later, by the search thread (WM_RECSEARCH_REFUSED).
    const auto start = [&] {
        return m_search->StartNvrSearch(ask.address, request, quint16(ask.port), QString(), ask.serverType == 1);
    };
    if (start() != NvrSearch::Busy) return;
    // The view heard the last search end, so its thread is only returning: the new one is not
    // dropped for that.
    m_search->Join();
    if (start() == NvrSearch::Busy) m_view->SetSearchRunning(false);
}

void NvrPlaybackRoads::RunDownload(CKVPlayerView& view, int slotIndex, DownloadSlot& slot) {
    // The file is the one the view named when the task started, whatever was searched since.
    NvrDownload download(slot.serverAddress, slot.serverPort, slot.fileName, slot.target);
    const unsigned generation = slot.generation;
    slot.SetInterrupt([&download] { download.Interrupt(); });
    const NvrDownload::Result result = download.Run(slot.run, [&](int percent) {
        PostMsg(&view, WM_DOWNLOAD_WORKER_PROGRESS, WPARAM(slotIndex), LPARAM(generation), std::make_unique<int>(percent));
    });
    slot.SetInterrupt(nullptr);
    // What the task wrote is the task's to delete when it is stopped; the view reads it once it
    // joined this thread.
    slot.written = download.WrittenPath();
    // A stopped task is ended by whoever stopped it; nothing to tell.
    if (result == NvrDownload::Stopped) return;
    DownloadWorkerEnd end;
    end.complete = result == NvrDownload::Complete;
    end.written = download.WrittenPath();
    end.texts = FailureTexts(result, download.IncompletePath(), download.WriteError());
    PostMsg(&view, WM_DOWNLOAD_WORKER_END, WPARAM(slotIndex), LPARAM(generation),
            std::make_unique<DownloadWorkerEnd>(std::move(end)));
}

// playback-text-ids: 10060 10086 100046 123806
QStringList NvrPlaybackRoads::FailureTexts(int result, const QString& keptPath, int writeError) {
    // A failed write is the disk's doing, not the recorder's: its cause goes with the text.
    const auto withCause = [&](const QString& text) {
        const QString cause = FileFaultSentence(keptPath, writeError, GetPlaybackText);
        return cause.isEmpty() ? text : text + ' ' + cause;
    };
    switch (result) {
    case NvrDownload::ConnectFailed: return {GetPlaybackText(10060)};
    case NvrDownload::Incomplete: return {withCause(GetPlaybackText(100046).arg(QDir::toNativeSeparators(keptPath)))};
    case NvrDownload::AviFailed: return {withCause(GetPlaybackText(123806)), GetPlaybackText(10086)};
    case NvrDownload::Complete: return {};
    default: return {withCause(GetPlaybackText(10086))};
    }
}

}  // namespace quaylet
