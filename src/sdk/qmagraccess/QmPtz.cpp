/*
 * Sends each PTZ record over its own TCP connection as one HTTP request and counts a 200 status
 * line as success. RememberPtzTarget has to run first for a handle, otherwise QM_NET_PTZCtrl
 * returns 0. The target is copied out under the lock, so the network waits, which block the
 * calling thread, do not hold up other handles.
 */
#include "sdk/qmagraccess/QmPtz.h"

#include "platform/SocketWaker.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtNetwork/QTcpSocket>

#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr int kConnectMs = 4000;
// Applies to the write and to each wait for more of the answer separately, so one command can take
// longer than this in total.
constexpr int kAnswerMs = 5000;

struct PtzTarget {
    QByteArray address;
    int port = 0;
    QByteArray user;
    QByteArray password;
};

std::mutex s_lock;
std::map<long, PtzTarget> s_targets;

template <std::size_t N>
QByteArray FieldText(const char (&field)[N]) {
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, N)));
}

bool HasLineBreak(const QByteArray& text) { return text.contains('\r') || text.contains('\n'); }

bool Send(const PtzTarget& target, const unsigned char* record, int size) {
    const QByteArray request =
        PtzRecordRequest(target.address, target.port, target.user, target.password, record, size);
    if (request.isEmpty()) return false;
    QTcpSocket socket;
    socket.connectToHost(QString::fromLatin1(target.address), static_cast<quint16>(target.port));
    if (!socket.waitForConnected(kConnectMs)) return false;
    // The descriptor is sure only once connected. Declared after the socket, so it lets go of the
    // descriptor before the socket closes it.
    SocketWaker::AttachedSocket attached(int(socket.socketDescriptor()));
    socket.write(request);
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(kAnswerMs)) answer += socket.read(1024);
    // "HTTP/1.1 200 OK" passes; the blanks on both sides keep 200 from matching inside a longer
    // number. Without a complete first line indexOf gives -1, left returns an empty text and the
    // command counts as failed.
    return answer.startsWith("HTTP/1.") && answer.left(answer.indexOf("\r\n")).contains(" 200 ");
}

}  // namespace

void RememberPtzTarget(long handle, const media::DeviceLoginInfo& info) {
    std::lock_guard<std::mutex> guard(s_lock);
    s_targets[handle] = PtzTarget{FieldText(info.address), info.portB, FieldText(info.user), FieldText(info.password)};
}

void ForgetPtzTarget(long handle) {
    std::lock_guard<std::mutex> guard(s_lock);
    s_targets.erase(handle);
}

QByteArray PtzRecordRequest(const QByteArray& address, int port, const QByteArray& user, const QByteArray& password,
                            const unsigned char* record, int size) {
    // A line break in the address would end the Host header early. User and password need no such
    // check, because Base64 turns them into plain characters without line breaks.
    if (HasLineBreak(address) || address.isEmpty()) return {};
    if (size != kPtzShortRecordSize && size != kPtzLongRecordSize) return {};
    // An IPv6 address contains colons itself, so brackets are needed to separate it from the port.
    const QByteArray host = address.contains(':') ? '[' + address + ']' : address;
    return "POST /qm/ptz HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(port) +
           "\r\nAuthorization: Basic " + (user + ':' + password).toBase64() +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(size) +
           "\r\nConnection: close\r\n\r\n" + QByteArray(reinterpret_cast<const char*>(record), size);
}

int QM_NET_PTZCtrl(long handle, const unsigned char* record, int size) {
    if (!record) return 0;
    PtzTarget target;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        auto found = s_targets.find(handle);
        if (found == s_targets.end()) return 0;
        target = found->second;
    }
    return Send(target, record, size) ? 1 : 0;
}
