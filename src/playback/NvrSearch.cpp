#include "NvrSearch.h"

#include "sdk/brevon/NvrWireTime.h"

#include <chrono>

namespace quaylet {

NvrSearch::NvrSearch(NvrSearchHandlers handlers) : m_handlers(std::move(handlers)) {}

NvrSearch::~NvrSearch() {
    m_closing = true;    // a connection that comes up now is not used
    m_socket.Abandon();  // wakes the reader, or a connect to an NVR that never accepts, at once
    Join();
}

void NvrSearch::Join() {
    if (m_thread.joinable()) m_thread.join();
}

int NvrSearch::ErrorTextCode(Result result) {
    switch (result) {
    case ConnectFailed: return 10060;
    case SendFailed: return 10061;
    default: return 0;
    }
}

// playback-text-ids: 123800 123801 123802 123803
int NvrSearch::EndTextCode(NvrSearchEnd end) {
    switch (end) {
    case NvrSearchEnd::NoAnswer: return 123800;
    case NvrSearchEnd::Closed: return 123801;
    case NvrSearchEnd::Unreadable: return 123802;
    case NvrSearchEnd::CutOff: return 123803;
    default: return 0;
    }
}

NvrSearch::Result NvrSearch::StartNvrSearch(const QString& ip, const nvr::SearchRequest& request, unsigned short port,
                                            const QString& text, bool isLinux) {
    if (ip.isEmpty() || m_running.load()) return Busy;
    Join();  // a thread that ended is joined before the next one starts
    m_ip = ip;
    m_port = port;
    m_socket.Close();
    QByteArray message;
    if (isLinux) {
        const QStringList day = request.day.split(QLatin1Char('_'));
        const auto [start, end] = day.size() == 3 ? nvr::WireDayRange(day[0].toInt(), day[1].toInt(), day[2].toInt())
                                                  : std::pair<std::uint32_t, std::uint32_t>{0, 0};
        m_linuxRequest = {start, end, request.channel, request.recordType, 0};
        message = nvr::EncodeMessage(nvr::kLinuxSearch, nvr::EncodeLinuxSearchRequest(m_linuxRequest));
    } else {
        const QByteArray wide(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        nvr::SearchRequest sent = request;
        sent.textLength = static_cast<std::uint32_t>(wide.size());
        message = nvr::EncodeMessage(nvr::kPcSearch, nvr::EncodeSearchRequest(sent)) + wide;
    }
    {
        std::lock_guard lock(m_sendLock);
        m_requestSent = false;
        m_cancelAsked = false;
    }
    m_running = true;
    m_thread = std::thread([this, host = ip.left(1024).toLocal8Bit(), port, message, channel = request.channel,
                            deadlineMs = m_deadlineMs, maxRows = m_maxRows] {
        const Result sent = ConnectAndSend(host, port, message);
        if (sent == Started) ReadReplies(channel, deadlineMs, maxRows);
        else if (m_handlers.refused && !m_closing) m_handlers.refused(sent);  // a search that was ended is no failure
        m_running = false;
    });
    return Started;
}

NvrSearch::Result NvrSearch::ConnectAndSend(const QByteArray& host, unsigned short port, const QByteArray& message) {
    if (m_socket.Connect(host.constData(), port, kConnectTimeoutMs) != 0) return ConnectFailed;
    if (m_closing) {
        m_socket.Close();
        return ConnectFailed;
    }
    std::lock_guard lock(m_sendLock);
    if (m_socket.BlockSend(message.constData(), message.size(), 0) != message.size()) {
        m_socket.Close();
        return SendFailed;
    }
    m_requestSent = true;
    if (m_cancelAsked) SendCancel();
    return Started;
}

void NvrSearch::ReadReplies(std::uint32_t channel, int deadlineMs, std::size_t maxRows) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kClockSlack{20};
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    std::size_t rows = 0;
    bool answered = false;
    NvrSearchEnd cut = NvrSearchEnd::Closed;  // why the last read failed
    // Past the deadline or the row cap the next read fails, which ends the search.
    const nvr::ReadExactly read = [&](void* buffer, std::uint32_t length) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (m_closing) cut = NvrSearchEnd::Cancelled;
        else if (left <= 0 || rows >= maxRows) cut = NvrSearchEnd::CutOff;
        if (m_closing || left <= 0 || rows >= maxRows) return false;
        const int wait = int(std::min<long long>(left, kReplyTimeoutMs));
        const Clock::time_point asked = Clock::now();
        const int got = m_socket.BlockRecv(buffer, int(length), wait, nullptr);
        if (got == int(length)) {
            if (!answered && m_handlers.begin) m_handlers.begin();
            answered = true;
            return true;
        }
        // Nothing at all is a time-out, a close gives less than nothing; a piece followed by
        // neither is told apart by the time the read took (the poll's own rounding allowed for).
        const bool waitedOut =
            got == 0 || (got > 0 && Clock::now() - asked >= std::chrono::milliseconds(wait) - kClockSlack);
        cut = !waitedOut ? NvrSearchEnd::Closed : wait < kReplyTimeoutMs ? NvrSearchEnd::CutOff : NvrSearchEnd::NoAnswer;
        return false;
    };
    const auto entry = [&](const nvr::RemoteFileEntry& found) {
        if (rows >= maxRows) return;
        ++rows;
        if (m_handlers.entry) m_handlers.entry(found);
    };
    const nvr::SearchEnd end = nvr::ReadSearchReplies(read, channel, {entry, m_handlers.linuxBatchDone});
    m_socket.Close();
    if (m_handlers.end) m_handlers.end(EndOf(end, cut));
}

NvrSearchEnd NvrSearch::EndOf(nvr::SearchEnd end, NvrSearchEnd cut) {
    if (end == nvr::SearchEnd::EndMessage) return NvrSearchEnd::Complete;
    std::lock_guard lock(m_sendLock);
    // A search the owner cancelled ends as the recorder ends it: nothing to tell.
    if (m_cancelAsked || m_closing) return NvrSearchEnd::Cancelled;
    return end == nvr::SearchEnd::BadReply ? NvrSearchEnd::Unreadable : cut;
}

void NvrSearch::CancelNvrSearch() {
    std::lock_guard lock(m_sendLock);
    m_cancelAsked = true;
    if (m_requestSent) SendCancel();
}

void NvrSearch::SendCancel() {
    const QByteArray cancel = nvr::EncodeMessage(nvr::kCancelSearch, {});
    m_socket.BlockSend(cancel.constData(), cancel.size(), 0);
}

}  // namespace quaylet
