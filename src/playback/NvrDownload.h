#pragma once
// One download of an NVR file into an AVI file, run on a download slot's worker thread. It asks
// the record server for the file by its stem, converts the frames on the fly and reports progress;
// the AVI file appears under its name only when the transfer is complete, so a cut or stopped
// transfer leaves nothing behind. The slot, the running list and the messages stay with the caller.
#include "sdk/brevon/KVSocket.h"

#include <QtCore/QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace quaylet {

class NvrDownload {
public:
    enum Result {
        Complete,
        ConnectFailed,   // text 10060
        AviFailed,       // text 123806 (the AVI file could not be created), then text 10086
        Failed,          // text 10086 (open, size 0, request, a transfer that brought no picture)
        Stopped,         // the run flag was cleared: nothing to show
        // Pictures arrived but not the whole file (cut, short of its length, its AVI not closed
        // whole): kept as "<stem>.incomplete.avi", text 10086. Never listed as a finished file.
        Incomplete,
    };
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kReceiveTimeoutMs = 3000;

    // entryFileName: the file list's name of the file; target: the AVI file the task was started
    // for (the view names it, so the list, the file and its deletion agree).
    NvrDownload(const QString& host, unsigned short port, const QString& entryFileName, const QString& target);

    const QString& TargetPath() const { return m_target; }
    // Where the whole file landed: the target, or a numbered name beside it when a file of the
    // target's name appeared meanwhile. Empty until Run completed.
    const QString& WrittenPath() const { return m_written; }
    // Where what arrived of a transfer that did not complete is kept.
    QString IncompletePath() const;
    // The name asked of the NVR ("<stem>.h264").
    const QString& RemoteName() const { return m_remoteName; }
    // The file's size as the NVR announced it; 0 before the answer.
    std::uint32_t Total() const { return m_total; }
    // Why the AVI file could not be created or took no more (ENOSPC: the disk is full); 0 when
    // every write succeeded, so a cut transfer was the recorder's or the network's doing.
    int WriteError() const { return m_writeError; }

    // Blocks until the transfer ended. progress runs on the calling thread each time the whole
    // percent rises; run is read between frames.
    Result Run(const std::atomic<bool>& run, const std::function<void(int percent)>& progress);
    // Any thread: closes the connection for good, so Run returns at once whatever the recorder
    // does.
    void Interrupt() { m_socket.Abandon(); }

private:
    Result transfer(const std::atomic<bool>& run, const std::function<void(int)>& progress, const QString& partPath);

    QString m_host;
    unsigned short m_port;
    QString m_remoteName;
    QString m_target;
    QString m_written;
    std::uint32_t m_total = 0;
    int m_writeError = 0;
    CKVSocket m_socket;
};

}  // namespace quaylet
