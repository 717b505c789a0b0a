/*
 * Fetches one answer from a device over plain HTTP/1.1 with blocking socket calls. A site built
 * from the login gives host, port and credentials, and Get must succeed before the body is read,
 * since it opens the socket and parses the header. Body bytes that came along with the header wait
 * in m_pending and go out before the socket is read again. Waits for data run in short slices, so
 * that the stop flag, which stays set, is seen between them.
 */
#include "sdk/qmagraccess/RecordHttp.h"

#include <QtNetwork/QTcpSocket>

#include <cstring>

namespace devrecords {

namespace {

constexpr int kMaxHeaderBytes = 8192;
constexpr int kPollMs = 50;  // how soon a stop is noticed

template <std::size_t N>
QByteArray FieldText(const char (&field)[N]) {
    // A field filled to its last byte has no terminating zero, so the length is capped at N.
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, N)));
}

int Remaining(const QElapsedTimer& clock, int waitMs) { return static_cast<int>(waitMs - clock.elapsed()); }

}  // namespace

RecordSite RecordSite::FromLogin(const media::DeviceLoginInfo& info) {
    return RecordSite{FieldText(info.address), info.portB, FieldText(info.user), FieldText(info.password)};
}

bool RecordSite::IsUsable() const {
    const auto hasBreak = [](const QByteArray& text) { return text.contains('\r') || text.contains('\n'); };
    // The address goes into the Host line as it is, where a line break would begin a header line
    // of its own. User and password need no such check, as Base64 leaves no line break in them.
    return !address.isEmpty() && port > 0 && port < 65536 && !hasBreak(address) && !address.contains(' ');
}

QByteArray RecordSite::AuthorizationHeader() const {
    return "Authorization: Basic " + (user + ':' + password).toBase64() + "\r\n";
}

QByteArray RecordSite::Url(const QByteArray& pathAndQuery) const {
    const QByteArray host = address.contains(':') ? '[' + address + ']' : address;
    return "http://" + host + ':' + QByteArray::number(port) + pathAndQuery;
}

QByteArray RecordFilePath(const char* name) { return "/qm/record/" + QByteArray(name).toPercentEncoding(); }

// Defined here because the unique_ptr needs the complete QTcpSocket to delete it, and the header
// only declares the class.
RecordHttp::RecordHttp() = default;
RecordHttp::~RecordHttp() = default;

bool RecordHttp::WaitReadable(const QElapsedTimer& clock, int waitMs) {
    while (!m_stopped) {
        const int left = Remaining(clock, waitMs);
        if (left <= 0) return false;
        // With 120 ms left the waits are 50, 50 and 20 ms. A false result may be just the end of a
        // slice, so only a lost connection gives up early.
        if (m_socket->waitForReadyRead(std::min(left, kPollMs))) return true;
        if (m_socket->state() != QAbstractSocket::ConnectedState) return false;
    }
    return false;
}

bool RecordHttp::Get(const RecordSite& site, const QByteArray& pathAndQuery, int waitMs) {
    if (!site.IsUsable() || pathAndQuery.contains('\r') || pathAndQuery.contains('\n')) return false;
    QElapsedTimer clock;
    clock.start();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(QString::fromLatin1(site.address), static_cast<quint16>(site.port));
    // At least 1 ms, because Qt takes -1 as a wait without end.
    if (!m_socket->waitForConnected(std::max(1, Remaining(clock, waitMs))) || m_stopped) return false;
    const QByteArray host = site.address.contains(':') ? '[' + site.address + ']' : site.address;
    m_socket->write("GET " + pathAndQuery + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(site.port) +
                    "\r\n" + site.AuthorizationHeader() + "Connection: close\r\n\r\n");
    QByteArray header;
    while (!header.contains("\r\n\r\n")) {
        if (header.size() > kMaxHeaderBytes || !WaitReadable(clock, waitMs)) return false;
        header += m_socket->readAll();
    }
    const qsizetype end = header.indexOf("\r\n\r\n");
    // The loop checks the size before each read, so the last piece can still carry the header past
    // the limit.
    if (end > kMaxHeaderBytes) return false;
    m_pending = header.mid(end + 4);
    const QList<QByteArray> lines = header.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.")) return false;
    bool ok = false;
    m_status = statusLine[1].toInt(&ok);
    if (!ok) return false;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") continue;
        m_contentLength = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || m_contentLength < 0) return false;
    }
    return true;
}

long long RecordHttp::Read(char* buffer, long long size, int waitMs) {
    if (!m_socket || m_stopped) return -1;
    if (!m_pending.isEmpty()) {
        const long long taken = std::min<long long>(size, m_pending.size());
        std::memcpy(buffer, m_pending.constData(), static_cast<std::size_t>(taken));
        m_pending.remove(0, static_cast<qsizetype>(taken));
        return taken;
    }
    QElapsedTimer clock;
    clock.start();
    while (m_socket->bytesAvailable() == 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) return m_stopped ? -1 : 0;
        // A connection closed by the device is the body's end (0), while one still open means the
        // time ran out (-1). Bytes that came in with the close are still read.
        if (!WaitReadable(clock, waitMs) && m_socket->bytesAvailable() == 0)
            return m_socket->state() == QAbstractSocket::ConnectedState || m_stopped ? -1 : 0;
    }
    return m_socket->read(buffer, size);
}

bool RecordHttp::ReadAll(QByteArray& body, long long limit, int waitMs) {
    if (m_contentLength > limit) return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    body.clear();
    for (;;) {
        const int left = Remaining(clock, waitMs);
        if (left <= 0) return false;
        const long long got = Read(piece.data(), piece.size(), left);
        if (got < 0) return false;
        if (got == 0) break;
        body.append(piece.constData(), static_cast<qsizetype>(got));
        if (body.size() > limit) return false;
        // An announced length ends the body without waiting for the device to close; without one
        // only the close does.
        if (m_contentLength >= 0 && body.size() >= m_contentLength) break;
    }
    return m_contentLength < 0 || body.size() == m_contentLength;
}

}  // namespace devrecords
