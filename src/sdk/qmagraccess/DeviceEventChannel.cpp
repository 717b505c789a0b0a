#include "sdk/qmagraccess/DeviceEventChannel.h"

#include "platform/Trace.h"
#include "platform/WinTime.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devevents {

namespace {

constexpr std::size_t kMaxHeaderBytes = 4096;
constexpr int kLowestPriority = 19;

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Waits for the socket to become readable (or writable); false on time-out or error.
bool WaitFor(int socket, short events, int timeoutMs) {
    pollfd entry{socket, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0 && (entry.revents & (events | POLLHUP | POLLERR));
}

// The socket is handed to `publish` before the connect starts, so Stop() can wake the wait.
int ConnectWithin(const addrinfo& address, int timeoutMs, const std::function<void(int)>& publish) {
    const int socket = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (socket < 0) return -1;
    publish(socket);
    const int flags = ::fcntl(socket, F_GETFL, 0);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(socket, address.ai_addr, address.ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS && WaitFor(socket, POLLOUT, timeoutMs)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!connected) {
        publish(-1);
        ::close(socket);
        return -1;
    }
    ::fcntl(socket, F_SETFL, flags);
    return socket;
}

// Lowers the calling thread's scheduling priority (its nice value; on Linux each thread has its own)
// by `steps`, as far as the lowest.
void LowerThisThreadsPriority(int steps) {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0) return;
    ::setpriority(PRIO_PROCESS, 0, std::min(kLowestPriority, nice + steps));
}

bool SendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

}  // namespace

DeviceEventChannel::DeviceEventChannel(ChannelTarget target, Handler handler)
    : m_target(std::move(target)), m_handler(std::move(handler)) {}

DeviceEventChannel::~DeviceEventChannel() { Stop(); }

void DeviceEventChannel::Start() {
    if (m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void DeviceEventChannel::RequestStop() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
    }
    m_wake.notify_all();
}

void DeviceEventChannel::Stop() {
    RequestStop();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void DeviceEventChannel::Run() {
    // A text with a line break would let the credentials add request lines: refuse to send it.
    if (HasLineBreak(m_target.address) || HasLineBreak(m_target.user) || HasLineBreak(m_target.password)) {
        VTRACE("event channel: refusing credentials or address with a line break");
        return;
    }
    // Below the UI thread: when devices keep more threads busy than the machine has cores (a flood
    // is parsed as fast as it comes), the operator's window and the recordings are served first,
    // and a flood slows only the reading of records.
    LowerThisThreadsPriority(kPriorityStepsBelowProgram);
    do {
        RunConnection();
    } while (WaitBeforeRetry());
}

void DeviceEventChannel::RunConnection() {
    const int socket = OpenSocket();
    if (socket < 0) return;
    std::string rest;
    if (SendRequest(socket) && ReadHeader(socket, rest)) {
        ++m_accepted;
        m_linked = true;
        ReadRecords(socket, rest);
        m_linked = false;
        VTRACE("event channel of %s:%d lost", m_target.address.c_str(), m_target.port);
    }
    CloseSocket();
}

int DeviceEventChannel::OpenSocket() {
    if (m_target.port <= 0 || m_target.port > 65535) return -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping) return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(m_target.port);
    if (::getaddrinfo(m_target.address.c_str(), service.c_str(), &hints, &found) != 0 || !found) return -1;
    int socket = -1;
    for (addrinfo* address = found; address && socket < 0; address = address->ai_next)
        socket = ConnectWithin(*address, m_target.waitMs, [this](int s) { PublishSocket(s); });
    ::freeaddrinfo(found);
    return socket;
}

bool DeviceEventChannel::SendRequest(int socket) {
    const QByteArray credentials =
        QByteArray::fromStdString(m_target.user + ':' + m_target.password).toBase64();
    const QByteArray request = "GET /event.cgi HTTP/1.1\r\nHost: " + QByteArray::fromStdString(m_target.address) +
                               "\r\nAccept: text/plain\r\nAuthorization: Basic " + credentials + "\r\n\r\n";
    return SendAll(socket, request);
}

// The answer's header, up to its empty line; any bytes after it are records and go to `rest`.
bool DeviceEventChannel::ReadHeader(int socket, std::string& rest) {
    std::string header;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_target.waitMs);
    while (header.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || header.size() >= kMaxHeaderBytes || !WaitFor(socket, POLLIN, int(left.count())))
            return false;
        char buffer[1024];
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        header.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = header.find("\r\n\r\n");
    if (end + 4 > kMaxHeaderBytes) return false;
    const bool answered = header.size() > 13 && header.rfind("HTTP/1.", 0) == 0;
    const bool accepted = answered && header.compare(8, 5, " 200 ") == 0;
    if (!accepted) {
        VTRACE("event channel of %s:%d refused: %.40s", m_target.address.c_str(), m_target.port, header.c_str());
        // Only an answer changes what is known of the credentials; a lost connection does not.
        if (answered) m_refused = header.compare(8, 5, " 401 ") == 0 || header.compare(8, 5, " 403 ") == 0;
        return false;
    }
    m_refused = false;
    rest = header.substr(end + 4);
    return true;
}

void DeviceEventChannel::ReadRecords(int socket, const std::string& firstBytes) {
    LineReader reader;
    HandleLines(reader, firstBytes.data(), firstBytes.size());
    char buffer[2048];
    while (WaitFor(socket, POLLIN, kSilenceLimitMs)) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        HandleLines(reader, buffer, static_cast<std::size_t>(n));
    }
}

void DeviceEventChannel::HandleLines(LineReader& reader, const char* data, std::size_t size) {
    std::vector<std::string> lines;
    const std::size_t overlongBefore = reader.OverlongDropped();
    reader.Feed(data, size, lines);
    if (reader.OverlongDropped() != overlongBefore) {
        m_dropped += static_cast<int>(reader.OverlongDropped() - overlongBefore);
        VTRACE("event channel: over-long record dropped");
    }
    for (const std::string& line : lines) {
        EventRecord record;
        std::string why;
        if (ParseEventRecord(line, record, &why) != ParseResult::Ok) {
            ++m_dropped;
            VTRACE("event channel: record dropped (%s)", why.c_str());
            continue;
        }
        if (record.type == EventRecord::Type::Hello || record.type == EventRecord::Type::Alarm) m_handler(record);
    }
}

void DeviceEventChannel::PublishSocket(int socket) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_socket = socket;
    // A Stop() that came before the socket was published finds it shut down here.
    if (m_stopping && socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

void DeviceEventChannel::CloseSocket() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

bool DeviceEventChannel::WaitBeforeRetry() {
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_refused) {
        m_wake.wait_for(guard, std::chrono::milliseconds(kRetryDelayMs), [this] { return m_stopping; });
        return !m_stopping;
    }
    // The program's clock is read in short steps, so a clock a test moves is followed too.
    constexpr std::int64_t kStepMs = 250;
    const std::int64_t retryAt = CurrentTimeMs() + kRefusedRetryDelayMs;
    for (std::int64_t now = CurrentTimeMs(); !m_stopping && now < retryAt; now = CurrentTimeMs())
        m_wake.wait_for(guard, std::chrono::milliseconds(std::min(kStepMs, retryAt - now)), [this] { return m_stopping; });
    return !m_stopping;
}

}  // namespace devevents
