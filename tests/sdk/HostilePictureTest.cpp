// A camera whose picture never ends: its RTSP server sends fragments of one picture, all with one
// time and never the last, as fast as the connection takes them. The picture is dropped, being
// over the stated size, before the program's memory grows much past that size, and the stream
// starts over; a camera that sends whole pictures is left alone. The server is a small one of the
// test's own, so it can send what no real camera would.
#include "common/WaitFor.h"
#include "sdk/media/AccessUnitJoiner.h"
#include "sdk/media/MediaStream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace media;

namespace {

class HostileRtspServer {
public:
    // endless: one picture that never ends; otherwise whole small pictures, one a packet.
    explicit HostileRtspServer(bool endless) : m_endless(endless) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 4) != 0) return;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~HostileRtspServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable()) m_thread.join();
    }
    int port() const { return m_port; }
    int describes() const { return m_describes; }
    long long bytesSent() const { return m_bytes; }

private:
    void Serve() {
        while (!m_stop) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            timeval wait{0, 200000};
            ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            if (Answer(client)) Play(client);
            ::close(client);
        }
    }

    // Answers the requests up to PLAY; false when the client went.
    bool Answer(int client) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const std::size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) return false;
                pending.append(buffer, std::size_t(got));
                continue;
            }
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 4);
            const std::size_t cseqAt = request.find("CSeq:");
            const std::string cseq =
                cseqAt == std::string::npos ? "0" : request.substr(cseqAt + 5, request.find("\r\n", cseqAt) - cseqAt - 5);
            std::string headers = "RTSP/1.0 200 OK\r\nCSeq:" + cseq + "\r\n", body;
            if (request.rfind("OPTIONS", 0) == 0) {
                headers += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n";
            } else if (request.rfind("DESCRIBE", 0) == 0) {
                ++m_describes;
                body = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=hostile\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
                       "a=control:trackID=0\r\n";
                headers += "Content-Type: application/sdp\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
            } else if (request.rfind("SETUP", 0) == 0) {
                headers += "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 12345678\r\n";
            } else if (request.rfind("PLAY", 0) == 0) {
                headers += "Session: 12345678\r\nRange: npt=0.000-\r\n";
            }
            const std::string answer = headers + "\r\n" + body;
            if (::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) != ssize_t(answer.size())) return false;
            if (request.rfind("PLAY", 0) == 0) return true;
        }
    }

    // RTP over the RTSP connection until the client goes.
    void Play(int client) {
        std::vector<unsigned char> packet(4 + 12 + 2 + 60000, 0x5a);
        std::uint16_t sequence = 0;
        std::uint32_t time = 0;
        for (int n = 0; !m_stop; ++n) {
            const bool first = n == 0;
            std::size_t payload;
            bool marker;
            unsigned char* rtp = packet.data() + 4;
            if (m_endless) {
                payload = 2 + 60000;
                rtp[12] = 0x7c;                  // a fragment (FU-A) ...
                rtp[13] = first ? 0x85 : 0x05;   // ... of a keyframe slice: the first, never the last
                marker = false;
            } else {
                payload = 1 + 60000;
                rtp[12] = 0x65;  // a whole keyframe slice, the picture's first (first_mb_in_slice 0)
                rtp[13] = 0x88;
                time += 3600;
                marker = true;
            }
            const std::size_t length = 12 + payload;
            packet[0] = '$';
            packet[1] = 0;
            packet[2] = std::uint8_t(length >> 8);
            packet[3] = std::uint8_t(length);
            rtp[0] = 0x80;
            rtp[1] = std::uint8_t((marker ? 0x80 : 0) | 96);
            rtp[2] = std::uint8_t(sequence >> 8);
            rtp[3] = std::uint8_t(sequence);
            ++sequence;
            for (int i = 0; i < 4; ++i) rtp[4 + i] = std::uint8_t(time >> (24 - 8 * i));
            for (int i = 0; i < 4; ++i) rtp[8 + i] = std::uint8_t(0x11 * (i + 1));
            std::size_t sent = 0;
            while (sent < 4 + length && !m_stop) {
                const ssize_t wrote = ::send(client, packet.data() + sent, 4 + length - sent, MSG_NOSIGNAL);
                if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                if (wrote <= 0) return;
                sent += std::size_t(wrote);
            }
            m_bytes += static_cast<long long>(sent);
            if (!m_endless) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    bool m_endless;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_describes{0};
    std::atomic<long long> m_bytes{0};
    std::thread m_thread;
};

// The process's resident memory at its highest since the watch began, in bytes: the kernel's own
// peak where it lets the peak be started over, else what a sampling every millisecond saw.
class PeakMemory {
public:
    PeakMemory() {
        const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
        m_kernelPeak = fd >= 0 && ::write(fd, "5", 1) == 1;
        if (fd >= 0) ::close(fd);
        m_start = Status("VmRSS:");
        m_highest = m_start;
        m_sampler = std::thread([this] {
            while (!m_stop) {
                m_highest = std::max(m_highest.load(), Status(m_kernelPeak ? "VmHWM:" : "VmRSS:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PeakMemory() {
        m_stop = true;
        m_sampler.join();
    }
    long long growth() const { return m_highest - m_start; }

private:
    static long long Status(const char* field) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field)) * 1024;
        return 0;
    }
    bool m_kernelPeak = false;
    long long m_start = 0;
    std::atomic<long long> m_highest{0};
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};

}  // namespace

TEST(HostilePicture, APictureOverTheStatedSizeIsDroppedAndItsStreamStartsOver) {
    struct Case {
        const char* name;
        bool endless;
        bool startsOver;
    } cases[] = {
        {"a picture that never ends", true, true},
        {"whole pictures", false, false},
    };
    for (const Case& c : cases) {
        HostileRtspServer server(c.endless);
        ASSERT_NE(server.port(), 0);
        StreamOptions options;
        options.address = "127.0.0.1";
        options.port = server.port();
        options.waitMs = 2000;
        options.retryDelayMs = 100;
        std::atomic<int> reconnects{0};
        options.callback = [&](int message, const std::string&, std::uint32_t) { reconnects += message == MSG_LINK_RECONNECT; };
        MediaStream stream(options);
        PeakMemory memory;
        stream.start();
        // Twice the stated size: enough for the endless picture to pass it. Memory beyond that
        // (with room for the stream's own parts) ends the wait at once: it is the fault.
        const long long enough = 2LL * AccessUnitJoiner::kMaxPictureBytes;
        const long long bound = enough + (8 << 20);
        const bool passed = WaitFor(
            [&] {
                return server.bytesSent() > enough || (c.endless && server.describes() >= 2) || memory.growth() > bound;
            },
            20000);
        if (c.endless) {
            EXPECT_TRUE(WaitFor([&] { return server.describes() >= 2 || memory.growth() > bound; }, 10000)) << c.name;
            EXPECT_GE(server.describes(), 2) << c.name;
            EXPECT_GE(reconnects.load(), 1) << c.name;
            EXPECT_LE(memory.growth(), bound) << c.name;
            std::printf("[ figures  ] %s: %lld MiB sent, memory grew by at most %.1f MiB\n", c.name,
                        server.bytesSent() >> 20, double(memory.growth()) / (1 << 20));
        } else {
            EXPECT_TRUE(passed) << c.name;
            EXPECT_EQ(server.describes(), 1) << c.name;
            EXPECT_EQ(reconnects.load(), 0) << c.name;
        }
        stream.stop();
    }
}
