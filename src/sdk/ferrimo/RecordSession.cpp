#include "sdk/ferrimo/RecordSession.h"

#include "sdk/brevon/NvrStreamSocket.h"

#include <algorithm>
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
constexpr std::uint32_t kMaxUnknownBody = 64 * 1024;

void SetSendTimeout(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

RecordSession::RecordSession(int fd, RecordCatalog& catalog, const std::atomic<bool>& stopping, SessionLimits limits,
                             std::atomic<bool>* asked)
    : m_fd(fd), m_catalog(catalog), m_stopping(stopping), m_limits(limits), m_asked(asked) {}

RecordSession::~RecordSession() = default;

bool RecordSession::waitReadable(int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void RecordSession::run() {
    nvr::SetReceiveTimeout(m_fd, m_limits.requestMs);
    SetSendTimeout(m_fd, m_limits.sendStallMs);
    bool asked = false;
    while (!m_stopping) {
        if (m_streaming) {
            // Commands take turns with frames, so a seek or stop is seen between two units.
            if (!waitReadable(0)) {
                if (!streamStep()) return;
                continue;
            }
        } else if (!waitReadable(asked ? m_limits.idleMs : std::min(m_limits.firstRequestMs, m_limits.idleMs))) {
            return;  // idle too long, or never asked anything
        }
        std::uint8_t raw[nvr::kHeaderSize];
        if (nvr::ReceiveExactly(m_fd, sizeof raw, raw) != static_cast<int>(sizeof raw)) return;
        if (!asked && m_asked) *m_asked = true;
        asked = true;
        if (!handle(*nvr::DecodeHeader(raw))) return;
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
        return header.length == nvr::kSearchRequestSize && readBody(header.length, header.length, body) &&
               search(body);
    case nvr::kOpenFile:
        return readBody(header.length, kMaxOpenName, body) && open(body);
    case nvr::kStartSending:
        if (!readBody(header.length, kMaxSmallBody, body)) return false;
        m_streaming = m_file != nullptr;
        return true;
    case nvr::kSeek: {
        if (header.length < nvr::kSeekBodySize || !readBody(header.length, kMaxSmallBody, body)) return false;
        m_streaming = false;  // the client starts again after the answer
        if (m_file) m_file->seekSeconds(*nvr::DecodeSeekBody(nvr::AsBytes(body)));
        return nvr::SendMessage(m_fd, nvr::kSeekDone, nullptr, 0);
    }
    case nvr::kStopSending:
        m_streaming = false;
        m_file.reset();
        return readBody(header.length, kMaxSmallBody, body);
    case nvr::kDownload:
        return header.length >= nvr::kDownloadRequestSize && readBody(header.length, kMaxOpenName, body) &&
               download(body);
    default:
        // Cancel (nothing runs to cancel here) and commands of other forms: skip their bodies.
        return readBody(header.length, kMaxUnknownBody, body);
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
