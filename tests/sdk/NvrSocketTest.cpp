// The blocking connection and the stream routines against a real loopback peer.
#include "sdk/brevon/KVSocket.h"
#include "sdk/brevon/NvrProtocol.h"
#include "sdk/brevon/NvrStreamSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A listening loopback socket on an ephemeral port; accept() hands out the peer's end.
class Listener {
public:
    // Port 0, left by the zeroed address, lets the kernel pick a free port, and getsockname reads
    // back which one. Because the socket is already listening, a client's connect completes from
    // the backlog, so a test can connect first and accept afterwards on the same thread.
    Listener() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 4);
        socklen_t size = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { close(m_fd); }
    unsigned short port() const { return m_port; }
    // The caller owns the returned descriptor and closes it; the destructor closes only the
    // listening one.
    int accept() { return ::accept(m_fd, nullptr, nullptr); }

private:
    int m_fd;
    unsigned short m_port = 0;
};

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The port number is copied out before the listener is destroyed, so the caller gets a port on
// which nothing listens any more and a connect is refused.
unsigned short ClosedPort() {
    Listener gone;
    return gone.port();
}

}  // namespace

TEST(KVSocket, ConnectSendAndReceiveWithTimeouts) {
    Listener listener;
    CKVSocket socket;
    ASSERT_EQ(socket.Create(1), 0);
    ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 3000), 0);
    const int peer = listener.accept();

    const QByteArray message = nvr::EncodeMessage(nvr::kCancelSearch, {});
    // An empty body leaves only the header, hence 8 bytes.
    EXPECT_EQ(socket.BlockSend(message.constData(), message.size(), 0), 8);
    char got[8];
    ASSERT_EQ(recv(peer, got, 8, MSG_WAITALL), 8);
    EXPECT_EQ(QByteArray(got, 8), message);

    char buffer[16];
    auto start = Clock::now();
    // BlockRecv has three outcomes here: 0 for a time-out, a positive count for bytes received,
    // and a negative value once the connection is closed.
    EXPECT_EQ(socket.BlockRecv(buffer, 8, 200, nullptr), 0);  // nothing came: a time-out
    EXPECT_GE(MsSince(start), 150);

    send(peer, "abc", 3, 0);
    close(peer);
    EXPECT_EQ(socket.BlockRecv(buffer, 8, 3000, nullptr), 3);  // part, then the close
    EXPECT_LT(socket.BlockRecv(buffer, 8, 3000, nullptr), 0);
}

TEST(KVSocket, ConnectFailsOnRefusedPortOrBadAddress) {
    CKVSocket socket;
    EXPECT_NE(socket.Connect("127.0.0.1", ClosedPort(), 3000), 0);
    EXPECT_NE(socket.Connect("not an address", 1, 3000), 0);
    char byte;
    EXPECT_LT(socket.BlockRecv(&byte, 1, 100, nullptr), 0);  // never connected
}

// The reader asks for 10 s, so finishing within 3 s shows that Close woke it and not its own
// time-out. The 100 ms sleep gives it time to block first.
TEST(KVSocket, CloseFromAnotherThreadWakesAReader) {
    Listener listener;
    CKVSocket socket;
    ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 3000), 0);
    const int peer = listener.accept();
    // Starts at 1 so that a reader that never stored a result fails the check; it is read only
    // after join.
    int result = 1;
    const auto start = Clock::now();
    std::thread reader([&] {
        char buffer[8];
        result = socket.BlockRecv(buffer, 8, 10000, nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    socket.Close();
    reader.join();
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_LE(result, 0);
    close(peer);
}

TEST(NvrStreamSocket, MessagesAndExactReads) {
    Listener listener;
    const int fd = nvr::ConnectStream("127.0.0.1", listener.port());
    ASSERT_GE(fd, 0);
    const int peer = listener.accept();

    ASSERT_TRUE(nvr::SendMessage(fd, nvr::kSeek, nvr::EncodeSeekBody(5)));
    ASSERT_TRUE(nvr::SendMessage(fd, nvr::kStopSending, nullptr, 0));
    char got[32];
    // The seek takes 8 header bytes and 16 body bytes, the stop 8 more: 32. Lengths and commands
    // are little-endian, so the first four bytes, 10000000, mean a body of 16.
    ASSERT_EQ(recv(peer, got, 32, MSG_WAITALL), 32);
    EXPECT_EQ(QByteArray(got, 32), QByteArray::fromHex("1000000065020000"
                                                       "05000000000000000000000000000000"
                                                       "0000000065050000"));

    // Pieces that arrive apart are joined into the exact length.
    std::thread writer([peer] {
        send(peer, "0123", 4, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send(peer, "4567", 4, 0);
    });
    char buffer[8];
    EXPECT_EQ(nvr::ReceiveExactly(fd, 8, buffer), 8);
    writer.join();

    ASSERT_TRUE(nvr::SetReceiveTimeout(fd, 200));
    // Unlike BlockRecv, ReceiveExactly gives 0 for a close as well as for a time-out, so its
    // callers cannot tell the two apart.
    EXPECT_EQ(nvr::ReceiveExactly(fd, 8, buffer), 0);  // a time-out reads as 0
    close(peer);
    EXPECT_EQ(nvr::ReceiveExactly(fd, 8, buffer), 0);  // a close too
    close(fd);

    EXPECT_LT(nvr::ConnectStream("127.0.0.1", ClosedPort()), 0);
}
