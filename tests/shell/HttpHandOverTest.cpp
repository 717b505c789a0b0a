// The queue between the gate's accepting thread and its own: who waits, who is refused at once or
// gives way, that what the gate holds and what waits never pass the bound, that a client's close
// lets its waiting connection go, and that the descriptor the gate polls shows exactly whether
// anything waits.
#include "shell/http/HttpHandOver.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBound = 100;
// For tests in which the gate itself holds nothing, so that only waiting connections count.
const std::atomic<std::size_t> kNoneHeld{0};

int NewDescriptor() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

bool Readable(int fd) {
    // A time-out of 0 makes this a look at the present state, without waiting.
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) == 1;
}

// A later open may reuse the number, so ask before anything new is opened.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Offers count connections from address; how many were refused (their descriptors closed here).
int OfferMany(HttpHandOver& handOver, const std::string& address, std::size_t count, std::size_t held) {
    const std::atomic<std::size_t> heldNow{held};
    int refused = 0;
    for (std::size_t i = 0; i < count; ++i) {
        AcceptedConnection connection{NewDescriptor(), address};
        // Copied before the move, because a refused descriptor stays the caller's to close while
        // an accepted one belongs to the queue.
        const int fd = connection.fd;
        if (!handOver.Offer(std::move(connection), heldNow)) {
            ++refused;
            close(fd);
        }
    }
    return refused;
}

// Take passes ownership of the descriptors on, so each test closes what it took.
void CloseAll(std::vector<AcceptedConnection> connections) {
    for (const AcceptedConnection& connection : connections) close(connection.fd);
}

}  // namespace

TEST(HttpHandOver, WhatTheGateHoldsAndWhatWaitsStayWithinTheBoundWhateverTheAddresses) {
    const struct {
        const char* name;
        std::size_t held;       // by the gate
        int addresses;          // offering in turn, 127.1.0.1 on
        std::size_t offered;    // in all, before the newcomer
        const char* newcomer;
        bool refused;
        std::size_t waiting;    // after the newcomer
    } cases[] = {
        {"room for all", 0, 1, 60, "127.1.0.1", false, 61},
        {"one address at the bound: its newcomer is refused", 90, 1, 20, "127.1.0.1", true, 10},
        {"one address at the bound: another's newcomer takes a place", 90, 1, 20, "127.0.0.1", false, 10},
        {"200 addresses never pass the bound", 90, 200, 400, "127.0.0.1", false, 10},
        {"an address holding as many as the most takes the place of another's", 90, 2, 10, "127.1.0.2", false, 10},
        {"an address holding more than any other is refused", 90, 2, 11, "127.1.0.1", true, 10},
        {"the gate full to the bound and nothing waiting: refused", 100, 1, 0, "127.0.0.1", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpHandOver handOver;
        ASSERT_TRUE(handOver.Open(kBound));
        for (std::size_t i = 0; i < c.offered; ++i) {
            // Two addresses give .1, .2, .1 and so on. The result is ignored, since many of these
            // offers are meant to be refused in the fuller rows.
            OfferMany(handOver, "127.1.0." + std::to_string(1 + int(i) % c.addresses), 1, c.held);
            // Checked after each offer, so passing the bound for a moment fails too.
            ASSERT_LE(c.held + handOver.Waiting(), kBound);
        }
        EXPECT_EQ(OfferMany(handOver, c.newcomer, 1, c.held), c.refused ? 1 : 0);
        EXPECT_EQ(handOver.Waiting(), c.waiting);
        // The newcomer that took a place waits last in line.
        const std::vector<AcceptedConnection> taken = handOver.Take(kBound);
        if (!c.refused && c.waiting > 0) EXPECT_EQ(taken.back().address, c.newcomer);
        CloseAll(taken);
    }
}

// Connections the gate's thread has taken count toward the bound until it holds or closes them.
TEST(HttpHandOver, ConnectionsTakenButNotYetPlacedCountTowardTheBound) {
    HttpHandOver handOver;
    ASSERT_TRUE(handOver.Open(kBound));
    std::atomic<std::size_t> held{kBound - 10};
    EXPECT_EQ(OfferMany(handOver, "127.1.0.1", 10, held), 0);
    // Leaves 6 waiting and 4 between queue and gate; with the 90 held that is still 100.
    const std::vector<AcceptedConnection> taken = handOver.Take(4);
    EXPECT_EQ(handOver.HeldWithWaiting(held), kBound);
    EXPECT_EQ(OfferMany(handOver, "127.1.0.1", 1, held), 1);  // at the bound still
    // Given the counter, Placed moves one connection from taken to held, making 91. Given null, it
    // only forgets one, as for a connection that was closed. After three of those the sum is 91 +
    // 6 = 97, so of the next four offers three fit.
    handOver.Placed(&held, "127.1.0.1");
    for (int i = 0; i < 3; ++i) handOver.Placed(nullptr, "127.1.0.1");
    EXPECT_EQ(held, kBound - 9);
    EXPECT_EQ(handOver.HeldWithWaiting(held), kBound - 3);
    EXPECT_EQ(OfferMany(handOver, "127.1.0.1", 4, held), 1);
    CloseAll(taken);
    CloseAll(handOver.Take(kBound));
}

TEST(HttpHandOver, AWaitingConnectionWhoseClientClosedIsLetGo) {
    HttpHandOver handOver;
    ASSERT_TRUE(handOver.Open(kBound));
    // A client that closed its sending side after a request may still be reading, so its
    // connection must keep its place; one that closed without sending has nothing to be answered.
    const struct {
        const char* what;
        const char* sends;  // before the client's close; null: no close
        bool letGo;
    } clients[] = {
        {"closed without a word", "", true},
        {"asked, then closed its sending side", "GET / HTTP/1.1\r\n\r\n", false},
        {"still open", nullptr, false},
    };
    std::vector<int> ours;
    std::vector<int> theirs;
    for (const auto& client : clients) {
        // The first end goes into the queue and the second plays the client. The address field
        // carries the row's label, which shows below which connections came back.
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
        ours.push_back(pair[0]);
        theirs.push_back(pair[1]);
        ASSERT_TRUE(handOver.Offer({pair[0], client.what}, kNoneHeld));
    }
    EXPECT_FALSE(Readable(handOver.ClosedFd()));
    for (size_t i = 0; i < std::size(clients); ++i) {
        if (!clients[i].sends) continue;
        const std::string request = clients[i].sends;
        ASSERT_EQ(write(theirs[i], request.data(), request.size()), ssize_t(request.size()));
        // Ends the stream in one direction only; the client's descriptor stays open until the end
        // of the test.
        shutdown(theirs[i], SHUT_WR);
    }
    ASSERT_TRUE(Readable(handOver.ClosedFd()));
    handOver.LetGoClosed();
    // The second client's end of stream is still there, yet the descriptor must go quiet, or a
    // thread polling it would wake again and again.
    EXPECT_FALSE(Readable(handOver.ClosedFd()));
    EXPECT_EQ(handOver.Waiting(), 2u);
    EXPECT_FALSE(IsOpen(ours[0]));
    const std::vector<AcceptedConnection> taken = handOver.Take(5);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].address, clients[1].what);
    EXPECT_EQ(taken[1].address, clients[2].what);
    CloseAll(taken);
    for (int fd : theirs) close(fd);
}

TEST(HttpHandOver, HandsOverOldestFirstAndShowsReadyWhileAnyWait) {
    HttpHandOver handOver;
    ASSERT_TRUE(handOver.Open(kBound));
    EXPECT_FALSE(Readable(handOver.ReadyFd()));
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
        ASSERT_TRUE(handOver.Offer({NewDescriptor(), address}, kNoneHeld));
    EXPECT_TRUE(Readable(handOver.ReadyFd()));
    std::vector<AcceptedConnection> taken = handOver.Take(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].address, "127.0.0.1");
    EXPECT_EQ(taken[1].address, "127.0.0.2");
    // One of the three still waits, so taking a part must not clear the signal.
    EXPECT_TRUE(Readable(handOver.ReadyFd()));
    // Asking for more than waits returns what there is.
    std::vector<AcceptedConnection> rest = handOver.Take(5);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_FALSE(Readable(handOver.ReadyFd()));
    CloseAll(taken);
    CloseAll(rest);
}

TEST(HttpHandOver, ClosingClosesWhatStillWaits) {
    HttpHandOver handOver;
    ASSERT_TRUE(handOver.Open(kBound));
    const int fd = NewDescriptor();
    ASSERT_TRUE(handOver.Offer({fd, "127.0.0.1"}, kNoneHeld));
    handOver.Close();
    EXPECT_FALSE(IsOpen(fd));
    // poll skips negative descriptors, so a closed queue polled by this value reports nothing.
    EXPECT_EQ(handOver.ReadyFd(), -1);
}
