// The queue between the gate's accepting thread and its own: who waits, who is refused at once, and
// that the descriptor the gate polls shows exactly whether anything waits.
#include "shell/http/HttpHandOver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCap = 100;
constexpr std::size_t kShortQueue = 64;  // the hand-over's, beyond which a full gate's flood is refused

int NewDescriptor() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) == 1;
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Offers count connections from address; how many were refused (their descriptors closed here).
int OfferMany(HttpHandOver& handOver, const std::string& address, std::size_t count, std::size_t held) {
    int refused = 0;
    for (std::size_t i = 0; i < count; ++i) {
        AcceptedConnection connection{NewDescriptor(), address};
        const int fd = connection.fd;
        if (!handOver.Offer(std::move(connection), held)) {
            ++refused;
            close(fd);
        }
    }
    return refused;
}

TEST(HttpHandOver, RefusesOnlyTheAddressWithTheMostWaitingOnceTheGateIsFull) {
    const struct {
        const char* name;
        std::size_t held;         // by the gate
        std::size_t fromFlooder;  // offered before the newcomer, from 127.1.0.1
        std::size_t fromOther;    // then from 127.1.0.2
        const char* newcomer;
        bool refused;
    } cases[] = {
        {"the gate has room for all", 0, kShortQueue + 20, 0, "127.1.0.1", false},
        {"full gate, short queue", kCap, kShortQueue - 1, 0, "127.1.0.1", false},
        {"full gate, the flooder beyond a short queue", kCap, kShortQueue, 0, "127.1.0.1", true},
        {"full gate, another address beside the flooder", kCap, kShortQueue, 0, "127.0.0.1", false},
        {"full gate, a tie for the most", kCap, kShortQueue / 2, kShortQueue / 2, "127.1.0.2", true},
        {"the gate's cap waiting, the operator's first", 0, kCap, 0, "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpHandOver handOver;
        ASSERT_TRUE(handOver.Open(kCap));
        EXPECT_EQ(OfferMany(handOver, "127.1.0.1", c.fromFlooder, 0), 0);
        EXPECT_EQ(OfferMany(handOver, "127.1.0.2", c.fromOther, 0), 0);
        EXPECT_EQ(OfferMany(handOver, c.newcomer, 1, c.held), c.refused ? 1 : 0);
    }
}

TEST(HttpHandOver, HandsOverOldestFirstAndShowsReadyWhileAnyWait) {
    HttpHandOver handOver;
    ASSERT_TRUE(handOver.Open(kCap));
    EXPECT_FALSE(Readable(handOver.ReadyFd()));
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
        ASSERT_TRUE(handOver.Offer({NewDescriptor(), address}, 0));
    EXPECT_TRUE(Readable(handOver.ReadyFd()));
    std::vector<AcceptedConnection> taken = handOver.Take(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].address, "127.0.0.1");
    EXPECT_EQ(taken[1].address, "127.0.0.2");
    EXPECT_TRUE(Readable(handOver.ReadyFd()));
    std::vector<AcceptedConnection> rest = handOver.Take(5);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_FALSE(Readable(handOver.ReadyFd()));
    for (const auto& connection : taken) close(connection.fd);
    close(rest[0].fd);
}

TEST(HttpHandOver, ClosingClosesWhatStillWaits) {
    HttpHandOver handOver;
    ASSERT_TRUE(handOver.Open(kCap));
    const int fd = NewDescriptor();
    ASSERT_TRUE(handOver.Offer({fd, "127.0.0.1"}, 0));
    handOver.Close();
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_EQ(handOver.ReadyFd(), -1);
}

}  // namespace
