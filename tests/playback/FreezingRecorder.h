#pragma once
// A device that freezes in the middle of a recording: a loopback server in front of a simulated
// device. Everything but a record file passes through to the device; a record file is answered
// with its whole length announced, then only its first bytes, then nothing while the connection
// stays open. A player reading it has to wait in its read. Deafened, it stops taking
// connections as well, so a new one waits for its time-out in its connect.
#include "common/LoopbackPorts.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QUrl>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class FreezingRecorder {
public:
    // files: a record file's name and its local path; sentShare: the part of a file sent before
    // the freeze.
    FreezingRecorder(unsigned short devicePort, QMap<QByteArray, QString> files, double sentShare)
        : m_devicePort(devicePort), m_files(std::move(files)), m_sentShare(sentShare) {
        sockaddr_in address;
        m_listener = ListenOnLoopback(16, m_port, address);
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~FreezingRecorder() {
        m_stop = true;
        m_acceptor.join();
        for (std::thread& connection : m_connections) connection.join();
        for (int filler : m_fillers) ::close(filler);
        ::close(m_listener);
    }
    // Stops accepting and fills the queue until a connect stays unanswered; whether it did.
    bool Deafen() {
        m_deaf = true;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        return FillListenQueue(address, m_fillers, 64);
    }
    unsigned short port() const { return m_port; }
    // Whether a record file was sent up to its freeze.
    bool froze() const { return m_froze; }

private:
    void Accept() {
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (m_deaf) waiting.fd = -1;  // the queue fills up
            if (::poll(&waiting, 1, 50) != 1) continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard<std::mutex> guard(m_lock);
            m_connections.emplace_back([this, client] {
                Serve(client);
                ::close(client);
            });
        }
    }
    // Waits up to 50 ms for fd; false once the recorder goes.
    bool Readable(int fd) const {
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, 50) == 1;
    }
    static bool SendAll(int fd, const char* data, qsizetype length) {
        for (qsizetype sent = 0; sent < length;) {
            const ssize_t n = ::send(fd, data + sent, size_t(length - sent), MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }
    void Serve(int client) {
        QByteArray request;
        while (!m_stop && !request.contains("\r\n\r\n")) {
            if (!Readable(client)) continue;
            char piece[4096];
            const ssize_t n = ::recv(client, piece, sizeof piece, 0);
            if (n <= 0) return;
            request.append(piece, n);
        }
        const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
        if (target.startsWith("/qm/record/"))
            Freeze(client, QUrl::fromPercentEncoding(target.mid(int(sizeof "/qm/record/") - 1)).toLatin1(), request);
        else
            Relay(client, request);
    }
    // Serves the file, or the range asked for, up to the freeze point; a range wholly after it
    // (the index at the end) is served whole, so the player opens the file as from a device.
    void Freeze(int client, const QByteArray& name, const QByteArray& request) {
        QFile file(m_files.value(name));
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray whole = file.readAll();
        const qsizetype size = whole.size();
        const qsizetype freezeAt = qsizetype(double(size) * m_sentShare);
        qsizetype first = 0, last = size - 1;
        const qsizetype range = request.indexOf("Range: bytes=");
        if (range >= 0) {
            const QByteArray spec = request.mid(range + 13, request.indexOf("\r\n", range) - range - 13);
            first = spec.split('-').value(0).toLongLong();
            if (!spec.split('-').value(1).isEmpty()) last = std::min(last, qsizetype(spec.split('-').value(1).toLongLong()));
        }
        const QByteArray head = (range >= 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                                  QByteArray::number(first) + '-' + QByteArray::number(last) + '/' +
                                                  QByteArray::number(size) + "\r\n"
                                            : QByteArray("HTTP/1.1 200 OK\r\n")) +
                                "Content-Type: video/x-msvideo\r\nAccept-Ranges: bytes\r\nContent-Length: " +
                                QByteArray::number(last - first + 1) + "\r\nConnection: close\r\n\r\n";
        const bool freezes = first < freezeAt;
        const qsizetype end = freezes ? std::min(freezeAt, last + 1) : last + 1;
        if (!SendAll(client, head.constData(), head.size()) || !SendAll(client, whole.constData() + first, end - first))
            return;
        if (!freezes) return;
        m_froze = true;
        while (!m_stop) Readable(client);  // frozen: the connection stays, nothing more comes
    }
    void Relay(int client, const QByteArray& request) {
        sockaddr_in device{};
        device.sin_family = AF_INET;
        device.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        device.sin_port = htons(m_devicePort);
        const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (upstream < 0) return;
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&device), sizeof device) == 0 &&
            SendAll(upstream, request.constData(), request.size())) {
            pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            bool open = true;
            while (!m_stop && open) {
                if (::poll(ends, 2, 50) <= 0) continue;
                for (int i = 0; i < 2 && open; ++i) {
                    if (!ends[i].revents) continue;
                    char piece[16384];
                    const ssize_t n = ::recv(ends[i].fd, piece, sizeof piece, 0);
                    open = n > 0 && SendAll(ends[1 - i].fd, piece, n);
                }
            }
        }
        ::close(upstream);
    }

    unsigned short m_devicePort;
    QMap<QByteArray, QString> m_files;
    double m_sentShare;
    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_froze{false};
    std::atomic<bool> m_deaf{false};
    std::vector<int> m_fillers;
    std::mutex m_lock;
    std::list<std::thread> m_connections;
    std::thread m_acceptor;
};
