#pragma once
// The record search on a PC NVR or Linux NVR: connects, sends the request on the view's search
// connection and lists the replies from a thread of its own, so an NVR that is slow to accept holds
// up no window. The thread never touches a widget: the owner's handlers run on it and post to the
// user-interface thread (refused, or begin, one entry each, end).
#include "sdk/brevon/KVSocket.h"
#include "sdk/brevon/NvrClientReaders.h"

#include <QtCore/QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quaylet {

// How a search ended. Only a complete answer means the recorder has no more recordings than
// were listed; every other end is told to the operator.
enum class NvrSearchEnd {
    Complete,    // the recorder's end message
    Cancelled,   // the owner cancelled the search or goes
    NoAnswer,    // a reply did not arrive whole within the reply time-out
    Closed,      // the recorder closed the connection in the middle of its answer
    Unreadable,  // a reply the client cannot take (a batch beyond its cap)
    CutOff,      // the search's deadline or row cap ended it
};

struct NvrSearchHandlers {
    // The recorder answered: the list is about to be filled with its rows, empty it. A recorder
    // that never answers gets no begin, so the list keeps the rows of the last answer.
    std::function<void()> begin;
    std::function<void(const nvr::RemoteFileEntry&)> entry;
    // After each Linux batch: the NVR's channel count becomes the download-concurrency figure and
    // the device-results mark is cleared.
    std::function<void()> linuxBatchDone;
    std::function<void(NvrSearchEnd)> end;  // the search connection is closed by then
    // The connection or the request failed (ConnectFailed or SendFailed): no begin, no end follow.
    std::function<void(int result)> refused;
};

class NvrSearch {
public:
    enum Result {
        Started = 1,
        Busy = 0,            // a search thread exists or the arguments are missing
        ConnectFailed = -1,  // show text 10060 (told through the refused handler)
        SendFailed = -2,     // show text 10061 (told through the refused handler)
    };
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kReplyTimeoutMs = 3000;
    // A search ends after this long or this many rows whatever the NVR goes on sending: a chatty
    // or hostile NVR can neither keep the thread nor flood the list for ever.
    static constexpr int kSearchDeadlineMs = 30000;
    static constexpr std::size_t kMaxRows = 5000;

    explicit NvrSearch(NvrSearchHandlers handlers);
    ~NvrSearch();  // cancels a running search and joins its thread
    NvrSearch(const NvrSearch&) = delete;
    NvrSearch& operator=(const NvrSearch&) = delete;

    // request: the panel's filled request (record type, channel, day "%04d_%02d_%02d"); the Linux
    // form sends the day as 00:00:00 to 23:59:59 in wire time. text is sent after a PC request.
    // Started or Busy at once; a connection or request that then fails is told to the refused
    // handler.
    Result StartNvrSearch(const QString& ip, const nvr::SearchRequest& request, unsigned short port,
                          const QString& text, bool isLinux);
    // Sends the cancel message on the search connection; the NVR ends the search. Asked while the
    // connection is still being made, the cancel follows the request as soon as that went out.
    void CancelNvrSearch();
    // Whether the search thread still runs (from StartNvrSearch until its end handler returned).
    bool IsRunning() const { return m_running.load(); }
    // Waits until the thread ended; for tests and the view's shutdown.
    void Join();

    QString LastIp() const { return m_ip; }
    unsigned short LastPort() const { return m_port; }
    const nvr::LinuxSearchRequest& LastLinuxRequest() const { return m_linuxRequest; }
    // The text code of a refused start (10060, 10061), 0 for the others.
    static int ErrorTextCode(Result result);
    // The text code that tells an incomplete end; 0 for a complete or cancelled search.
    static int EndTextCode(NvrSearchEnd end);
    // Tighter limits for the next search (tests).
    void SetLimits(int deadlineMs, std::size_t maxRows) {
        m_deadlineMs = deadlineMs;
        m_maxRows = maxRows;
    }

private:
    // The search thread's steps.
    Result ConnectAndSend(const QByteArray& host, unsigned short port, const QByteArray& message);
    void ReadReplies(std::uint32_t channel, int deadlineMs, std::size_t maxRows);
    void SendCancel();  // with m_sendLock held
    // The end to tell for the reader's end, given why its last read failed.
    NvrSearchEnd EndOf(nvr::SearchEnd end, NvrSearchEnd cut);

    NvrSearchHandlers m_handlers;
    CKVSocket m_socket;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_closing{false};  // the owner goes: the thread ends at its next step
    // The request and the cancel go out in that order, each once: the thread sends the request,
    // the cancel is sent by whichever of the two comes second.
    std::mutex m_sendLock;
    bool m_requestSent = false;
    bool m_cancelAsked = false;
    QString m_ip;
    unsigned short m_port = 0;
    nvr::LinuxSearchRequest m_linuxRequest;
    int m_deadlineMs = kSearchDeadlineMs;
    std::size_t m_maxRows = kMaxRows;
};

}  // namespace quaylet
