#include "sdk/ferrimo/RecordSession.h"

#include "sdk/brevon/NvrStreamSocket.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace ferrimo {

namespace {
// The longest bodies a client has reason to send: a search request with its text, an open
// name of 259 UTF-16 characters, a download request, the small stream commands.
constexpr std::uint32_t kMaxSearchText = 64 * 1024;
constexpr std::uint32_t kMaxOpenName = 1024;
constexpr std::uint32_t kMaxSmallBody = 64;

void SetSendTimeout(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

std::int64_t SessionActivity::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RecordSession::RecordSession(int fd, RecordCatalog& catalog, const std::atomic<bool>& stopping, SessionLimits limits,
                             SessionActivity* activity)
    : m_fd(fd), m_catalog(catalog), m_stopping(stopping), m_limits(limits), m_activity(activity) {}

RecordSession::~RecordSession() = default;

bool RecordSession::waitReadable(int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void RecordSession::MarkServed() {
    m_served = true;
    if (m_activity) m_activity->served = true;
}

void RecordSession::Touch() {
    if (m_activity) m_activity->Touch();
}

void RecordSession::run() {
    nvr::SetReceiveTimeout(m_fd, m_limits.requestMs);
    SetSendTimeout(m_fd, m_limits.sendStallMs);
    Touch();
    while (!m_stopping) {
        if (m_streaming) {
            // Commands take turns with frames, so a seek or stop is seen between two units.
            if (!waitReadable(0)) {
                if (!streamStep()) return;
                continue;
            }
        } else if (!waitReadable(m_served ? m_limits.idleMs : std::min(m_limits.firstRequestMs, m_limits.idleMs))) {
            return;  // idle too long, or never asked for anything served
        }
        std::uint8_t raw[nvr::kHeaderSize];
        if (nvr::ReceiveExactly(m_fd, sizeof raw, raw) != static_cast<int>(sizeof raw)) return;
        if (m_activity) m_activity->busy = true;
        Touch();
        const bool goesOn = handle(*nvr::DecodeHeader(raw));
        Touch();
        if (m_activity) m_activity->busy = false;
        if (!goesOn) return;
    }
}

bool RecordSession::readBody(std::uint32_t length, std::uint32_t limit, QByteArray& body) {
    if (length > limit) return false;
    body.resize(static_cast<qsizetype>(length));
    return length == 0 || nvr::ReceiveExactly(m_fd, length, body.data()) == static_cast<int>(length);
}

bool RecordSession::handle(const nvr::MsgHeader& header) {
    QByteArray body;
    switch (header.command) {
    case nvr::kPcSearch:
        MarkServed();
        return header.length == nvr::kSearchRequestSize && readBody(header.length, header.length, body) &&
               search(body);
    case nvr::kOpenFile:
        MarkServed();
        return readBody(header.length, kMaxOpenName, body) && open(body);
    case nvr::kStartSending:
        if (!m_file || !readBody(header.length, kMaxSmallBody, body)) return false;
        m_streaming = true;
        return true;
    case nvr::kSeek: {
        if (!m_file || header.length < nvr::kSeekBodySize || !readBody(header.length, kMaxSmallBody, body)) return false;
        m_streaming = false;  // the client starts again after the answer
        m_file->seekSeconds(*nvr::DecodeSeekBody(nvr::AsBytes(body)));
        return nvr::SendMessage(m_fd, nvr::kSeekDone, nullptr, 0);
    }
    case nvr::kStopSending:
        if (!m_file) return false;
        m_streaming = false;
        m_file.reset();
        return readBody(header.length, kMaxSmallBody, body);
    case nvr::kDownload:
        MarkServed();
        return header.length >= nvr::kDownloadRequestSize && readBody(header.length, kMaxOpenName, body) &&
               download(body);
    case nvr::kCancelSearch:
        // Nothing runs to cancel here: the search it meant has ended.
        return m_served && readBody(header.length, kMaxSmallBody, body);
    default:
        return false;  // serves nothing
    }
}

bool RecordSession::search(const QByteArray& body) {
    const auto request = nvr::DecodeSearchRequest(nvr::AsBytes(body));
    // The request's text follows the body uncounted by the header; it is read and not used.
    QByteArray text;
    if (!readBody(request->textLength, kMaxSearchText, text)) return false;
    SearchAsk ask{request->recordType, request->channel, request->day};
    // Entries are sent from the search's own thread while this one watches for a cancel.
    std::atomic<bool> sendFailed = false;
    bool cancelled = false;
    m_catalog.search(
        ask,
        [&](const nvr::RemoteFileEntry& entry) {
            if (!sendFailed) sendFailed = !nvr::SendMessage(m_fd, nvr::kPcSearchFound, nvr::EncodeFileEntry(entry));
        },
        [&] {
            // A cancel {0, 87} ends the search early; anything else waits for the end.
            if (!cancelled && waitReadable(0)) {
                std::uint8_t raw[nvr::kHeaderSize];
                if (recv(m_fd, raw, sizeof raw, MSG_PEEK | MSG_DONTWAIT) == sizeof raw &&
                    nvr::DecodeHeader(raw)->command == nvr::kCancelSearch) {
                    cancelled = true;
                }
            }
            return cancelled || sendFailed || m_stopping.load();
        });
    return !sendFailed && nvr::SendMessage(m_fd, nvr::kPcSearchEnd, nullptr, 0);
}

// The play open names the file in UTF-16, the download open in 8-bit text: a download is
// answered with the exact byte count it will receive, a play with the file's size.
bool RecordSession::open(const QByteArray& body) {
    m_streaming = false;
    m_file.reset();
    const bool wide = body.size() >= 2 && body.size() % 2 == 0 && body.at(1) == '\0';
    const QString name = nvr::DecodeOpenName(nvr::AsBytes(body), wide);
    const auto path = m_catalog.resolve(name);
    auto file = std::make_unique<RecordUnitReader>();
    if (!path || !file->open(*path)) return nvr::SendMessage(m_fd, nvr::kOpenAnswer, nullptr, 0);
    nvr::FileInfo info = file->info();
    if (!wide) info.fileSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(file->protocolBytes(), 0xFFFFFFFFu));
    m_file = std::move(file);
    return nvr::SendMessage(m_fd, nvr::kOpenAnswer, nvr::EncodeFileInfo(info));
}

bool RecordSession::sendUnit(const RecordUnit& unit) {
    Touch();
    QByteArray body = nvr::EncodeFrameHeader(unit.header);
    body.append(reinterpret_cast<const char*>(unit.data.data()), static_cast<qsizetype>(unit.data.size()));
    return nvr::SendMessage(m_fd, nvr::kFrame, body);
}

bool RecordSession::streamStep() {
    RecordUnit unit;
    if (m_file && m_file->next(unit)) return sendUnit(unit);
    m_streaming = false;
    return nvr::SendMessage(m_fd, nvr::kStreamEnd, nullptr, 0);
}

// The whole file as units; nothing marks the end: the client stops once it has the size the
// open answered, and closes.
bool RecordSession::download(const QByteArray& body) {
    const auto request = nvr::DecodeDownloadRequest(nvr::AsBytes(body));
    const auto path = m_catalog.resolve(request->name);
    RecordUnitReader file;
    if (!path || !file.open(*path)) return false;
    RecordUnit unit;
    while (!m_stopping && file.next(unit))
        if (!sendUnit(unit)) return false;
    return true;
}

}  // namespace ferrimo
