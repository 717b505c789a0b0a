/*
 * Answers LAN search requests over UDP from a thread of its own. Start binds the socket and
 * launches Run, which polls for datagrams and hands each to Answer; that logs it, works out its
 * form from length and header, sends a configured fault first if there is one, then one reply for
 * each device set up for that form. Control reads the log and sets the fault from outside that
 * thread, with m_mutex guarding both. Stop ends the thread before it closes the socket.
 */
#include "SimLan.h"

#include "SimLanReply.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// Only a borrowed pointer: nothing here deletes the responder, so whoever sets it must reset it
// before the object goes.
SimLan* g_lan = nullptr;

constexpr int kMaxFlood = 100000;
constexpr int kFloodFromOneAddress = 300;

// Which request a datagram is: 'A', 'B', 'C', or 0 for none.
char RequestForm(const QByteArray& request) {
    // Makes sure that byte 12, read by the checks below, exists.
    if (request.size() < 13) return 0;
    const QByteArray head = request.left(12);
    // Each marker is 11 characters, and the length of 12 takes in the literal's ending NUL, so the
    // request must have a zero byte there too.
    if (request.size() == 180 && head == QByteArray("searching..", 12) && request.at(12) == 2) return 'A';
    if (request.size() == 256 && head == QByteArray("search.....", 12) && request.at(12) == 2) return 'B';
    if (request.size() == 114 && head == QByteArray("searching..", 12) && request.at(12) == 10) return 'C';
    return 0;
}

// The sender's field starts at byte 13, or 16 in form C, and is 16 bytes long, or 48 in form B.
// The text ends at the first NUL, or fills the field when there is none.
QString SenderText(const QByteArray& request, char form) {
    const int offset = form == 'C' ? 16 : 13;
    const QByteArray field = request.mid(offset, form == 'B' ? 48 : 16);
    return QString::fromLatin1(field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0')));
}

SimLanAnswer AnswerOf(const SimDeviceConfig& config, int port, int recordPort, char form) {
    SimLanAnswer a;
    a.form = form;
    a.kind = config.lanKind;
    a.address = config.lanAddress;
    a.name = config.name;
    a.modelCode = static_cast<uint32_t>(config.lanModel);
    a.httpPort = static_cast<uint32_t>(port);
    // A configured device port of 0 means none was set, and the HTTP port is announced instead.
    a.devicePort = static_cast<uint32_t>(config.lanDevicePort ? config.lanDevicePort : port);
    // A device with a record server announces its port, as a real recorder does in the forms
    // that carry one; without one the HTTP port stands in.
    a.backPort = static_cast<uint32_t>(recordPort ? recordPort : port);
    a.channels = static_cast<uint8_t>(config.channelCount());
    a.modelFlag = static_cast<uint8_t>(config.lanFlag);
    a.deviceClass = static_cast<uint32_t>(config.lanClass);
    // A MAC of its own per device, so rows can be told apart.
    a.mac = QByteArray::fromHex("0012A1000000");
    // The last two bytes carry the HTTP port, high byte first: port 8080 is 0x1F90, so the address
    // ends in 1F 90. Devices on different ports thus get different addresses.
    a.mac[5] = char(port & 0xff);
    a.mac[4] = char((port >> 8) & 0xff);
    return a;
}

}  // namespace

SimLan* TheSimLan() { return g_lan; }
void SetTheSimLan(SimLan* lan) { g_lan = lan; }

SimLan::SimLan(QList<Device> devices) : m_devices(std::move(devices)) {}

SimLan::~SimLan() { Stop(); }

bool SimLan::Start(const QString& bindAddress, int port, QString& error) {
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // SO_BROADCAST is needed for devices that answer to the broadcast address; without it the
    // system refuses such a send.
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (m_socket < 0 || ::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::inet_pton(AF_INET, qPrintable(bindAddress), &address.sin_addr) != 1 ||
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The message is put together before the close, which could change errno.
        error = QStringLiteral("LAN responder cannot bind %1:%2: %3").arg(bindAddress).arg(port).arg(std::strerror(errno));
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
        return false;
    }
    // With port 0 the system picks a free port, so the real one is read back for Port() and the
    // control answer.
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because Run uses the socket from its first step.
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Joining comes before closing because Run still polls and reads the socket until it sees the
// flag. A second call finds nothing to join or close, so the destructor may follow an explicit
// Stop.
void SimLan::Stop() {
    m_stopping = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
}

void SimLan::Run() {
    // Larger than the largest UDP payload, so a datagram is never cut and its length can be
    // trusted to tell the form.
    QByteArray buffer(65536, '\0');
    while (!m_stopping) {
        pollfd p{m_socket, POLLIN, 0};
        // The 100 ms limit lets the loop look at m_stopping even when no datagram comes, so an
        // idle thread ends within about that time.
        if (::poll(&p, 1, 100) <= 0) continue;
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t got = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
        if (got < 0) continue;
        Answer(buffer.left(static_cast<int>(got)), source);
    }
}

void SimLan::Answer(const QByteArray& request, const sockaddr_in& source) {
    const char form = RequestForm(request);
    char sourceText[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &source.sin_addr, sourceText, sizeof sourceText);
    QString fault;
    int faultCount = 0;
    {
        // Datagrams of no known form are logged too, with an empty form and sender. The fault is
        // copied so that sending, which can take long in a flood, does not hold up Control.
        std::lock_guard lock(m_mutex);
        m_requests.append(QJsonObject{{QStringLiteral("form"), form ? QString(QLatin1Char(form)) : QString()},
                                      {QStringLiteral("length"), request.size()},
                                      {QStringLiteral("sender"), form ? SenderText(request, form) : QString()},
                                      {QStringLiteral("source"), QStringLiteral("%1:%2").arg(QLatin1String(sourceText)).arg(ntohs(source.sin_port))}});
        fault = m_fault;
        faultCount = m_faultCount;
    }
    if (!form) return;
    // Broken datagrams go first, so a test sees the client still serving the good answers after them.
    if (form == 'A' && !fault.isEmpty()) SendFault(fault, faultCount, source);
    // The list is set in the constructor and not changed afterwards, so this thread reads it
    // without the lock.
    for (const Device& device : m_devices) {
        if (!device.config.lanForms.contains(QLatin1Char(form))) continue;
        // Only the address is replaced for a broadcast; the reply still goes to the port the
        // request came from.
        sockaddr_in to = source;
        if (device.config.lanBroadcast) to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        SendTo(EncodeLanReply(AnswerOf(device.config, device.port, device.recordPort, form)), to);
    }
}

// Each fault spoils one aspect of an otherwise ordinary reply: its class, length, string endings,
// port or address, or the number of replies. A name that matches no branch sends nothing.
void SimLan::SendFault(const QString& fault, int count, const sockaddr_in& to) {
    SimLanAnswer a;
    a.address = QStringLiteral("127.0.0.250");
    a.name = QStringLiteral("fault");
    a.devicePort = 9000;
    if (fault == QLatin1String("class600")) {
        a.form = 'C';
        a.deviceClass = 600;
        SendTo(EncodeLanReply(a), to);
    } else if (fault == QLatin1String("short")) {
        SendTo(EncodeLanReply(a).left(12), to);
    } else if (fault == QLatin1String("oversized")) {
        // Padded with zero bytes to 1100, so the start of the reply stays as encoded and only the
        // length is odd.
        SendTo(EncodeLanReply(a).leftJustified(1100, '\0'), to);
    } else if (fault == QLatin1String("nonul")) {
        a.form = 'C';
        QByteArray bytes = EncodeLanReply(a);
        // Both replacements are as long as what they replace, so the datagram keeps its size while
        // the two text areas hold no NUL to end them.
        bytes.replace(104, 40, QByteArray(40, 'M')).replace(144, 96, QByteArray(96, 'N'));
        SendTo(bytes, to);
    } else if (fault == QLatin1String("highport")) {
        // The top bit is set, so a reader that takes the field as a signed 32-bit number gets a
        // negative port.
        a.devicePort = 0x80000001u;
        SendTo(EncodeLanReply(a), to);
    } else if (fault == QLatin1String("badaddress")) {
        a.address = QStringLiteral("../../etc");
        SendTo(EncodeLanReply(a), to);
    } else if (fault == QLatin1String("flood")) {
        for (int i = 0; i < count; ++i) {
            // A short breath now and then, as replies from many hosts spread out on a real LAN.
            if (i % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            a.address = QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250 + 1);
            SendTo(EncodeLanReply(a), to);
        }
        a.address = QStringLiteral("10.8.0.1");
        for (int i = 0; i < kFloodFromOneAddress; ++i) SendTo(EncodeLanReply(a), to);
    }
}

void SimLan::SendTo(const QByteArray& datagram, const sockaddr_in& to) {
    ::sendto(m_socket, datagram.constData(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// True means the path was handled, even when `status` is 400.
bool SimLan::Control(const QByteArray& path, const QByteArray& query, int& status, QByteArray& json) {
    const QUrlQuery items(QString::fromLatin1(query));
    std::lock_guard lock(m_mutex);
    if (path == "/sim/lan/requests") {
        // The log is copied out and cleared under one lock, so a request arriving in between is
        // not lost but waits for the next read.
        json = QJsonDocument(m_requests).toJson(QJsonDocument::Compact);
        if (items.queryItemValue(QStringLiteral("clear")) == QLatin1String("1")) m_requests = QJsonArray();
        status = 200;
        return true;
    }
    if (path != "/sim/lan") return false;
    static const QStringList faults{"class600", "short", "oversized", "nonul", "highport", "badaddress", "flood", "none"};
    const QString fault = items.queryItemValue(QStringLiteral("fault"));
    bool countOk = true;
    // Without a count 1000 is used, but a count that is present and empty fails to parse and is
    // refused.
    const int count = items.hasQueryItem(QStringLiteral("count")) ? items.queryItemValue(QStringLiteral("count")).toInt(&countOk) : 1000;
    if ((!fault.isEmpty() && !faults.contains(fault)) || !countOk || count < 0 || count > kMaxFlood) {
        status = 400;
        json = "{\"error\":\"unknown fault or count\"}";
        return true;
    }
    // Without a fault name the query only reports the current state, and a count given alone is
    // not stored. A fault stays set for each later form A request until another one or "none"
    // replaces it.
    if (!fault.isEmpty()) {
        m_fault = fault == QLatin1String("none") ? QString() : fault;
        m_faultCount = count;
    }
    status = 200;
    json = QJsonDocument(QJsonObject{{QStringLiteral("port"), m_port}, {QStringLiteral("fault"), m_fault}}).toJson(QJsonDocument::Compact);
    return true;
}
