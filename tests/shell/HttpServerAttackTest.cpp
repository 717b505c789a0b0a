// Strangers attack the HTTP interface while an operator asks it ordinary questions: whatever the
// attack, the operator's requests are answered, promptly, and the strangers cost the server
// nothing but sockets. The gate's waits are shortened so the attacks take effect in a test's time.
#include "HttpAttackers.h"
#include "HttpServerFixture.h"
#include "common/OpenDescriptors.h"
#include "common/WaitFor.h"
#include "shell/http/HttpRequestHead.h"

#include <QtCore/QFile>

namespace {

using namespace std::chrono_literals;

// The interface's promise to its operators under attack, at loopback.
constexpr auto kOperatorAnswerBound = 1000ms;
constexpr int kOperatorRequests = 5;
constexpr qint64 kLargeFileBytes = 16 * 1024 * 1024;

const std::string kLanguageRequest = "GET /vb.htm?getweblanguage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

class HttpServerAttackTest : public HttpServerTest {
protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        QFile large(programDir.file("www/large.bin"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(kLargeFileBytes));
        ASSERT_TRUE(RestartWithCap(32));
        client = std::make_unique<HttpServerTestClient>(server->ListeningPort());
    }

    // The server again with short limits and a gate that holds at most cap connections.
    bool RestartWithCap(std::size_t cap) {
        server->Stop();
        HttpGate::Limits limits;
        limits.requestWait = 800ms;
        limits.queueWait = 800ms;
        limits.unreadWait = 400ms;
        limits.maxConnections = cap;
        server->SetGateLimits(limits);
        return server->Start(config);
    }

    // Asks a few times, one request after another; the answers that were not exact or came late.
    std::vector<std::string> OperatorMisses() const {
        std::vector<std::string> misses;
        for (int i = 0; i < kOperatorRequests; ++i) {
            const TimedAnswer timed = TimedExchange(server->ListeningPort(), kLanguageRequest, 5s);
            if (timed.answer != PlainOk("OK getweblanguage=9-1\r\n") || timed.ms > kOperatorAnswerBound.count())
                misses.push_back(StatusLine(timed.answer) + " after " + std::to_string(int(timed.ms)) + " ms");
        }
        return misses;
    }
};

struct AttackCase {
    const char* name;
    HttpAttack attack;
};

// More attackers than the server has threads, each holding on for far longer than the test runs.
const AttackCase kAttacks[] = {
    {"bodies declared beyond the cap, a byte at a time",
     {8, 1, "POST /vb.htm?getweblanguage HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n", 150ms, true}},
    {"bodies within the cap, a byte at a time",
     {8, 1, "POST /vb.htm?getweblanguage HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n", 150ms, true}},
    {"a large file asked for and never read", {24, 4, "GET /large.bin HTTP/1.1\r\nHost: x\r\n\r\n", 0ms, false}},
    {"a connect flood of silent sockets", {200, 8, std::string(), 0ms, true}},
};

TEST_F(HttpServerAttackTest, OperatorIsAnsweredDuringEachAttack) {
    for (const AttackCase& row : kAttacks) {
        SCOPED_TRACE(row.name);
        const HttpAttackers attackers(server->ListeningPort(), row.attack);
        ASSERT_TRUE(WaitFor([&] { return attackers.Held() >= std::min(row.attack.clients, 24); }));
        // The attack has stood long enough to hold whatever it can hold.
        QThread::msleep(300);
        const std::vector<std::string> misses = OperatorMisses();
        EXPECT_TRUE(misses.empty()) << misses.size() << " of " << kOperatorRequests << ", first: " << misses.front();
        EXPECT_GT(attackers.Connections(), 0);
    }
}

// Floods from many addresses, more connections than the gate may hold, each sending the start of
// a request that never ends and connecting again as soon as one is closed: what the gate holds
// with what waits for it never passes its stated cap, and the operator's requests from an address
// of their own still get in at once. The operator may hold a connection already (its last request
// not yet let go, a second request of its browser): as many as each flooding address holds, which
// must not keep it out either.
TEST_F(HttpServerAttackTest, FloodsFromManyAddressesStayWithinTheCapAndLetTheOperatorIn) {
    const struct {
        const char* name;
        int clients;
        int addresses;
        bool operatorHoldsOne;
    } rows[] = {
        {"120 addresses, 5 connections each", 600, 120, false},
        {"200 addresses, 3 each", 600, 200, false},
        {"200 addresses, 3 each, the operator holding one", 600, 200, true},
        {"600 addresses, 1 each", 600, 600, false},
    };
    constexpr std::size_t kCap = 256;
    ASSERT_TRUE(RestartWithCap(kCap));
    ASSERT_EQ(server->Gate().ConnectionCap(), kCap);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HttpAttackers attackers(server->ListeningPort(),
                                      {row.clients, row.addresses, "GET /vb.htm?getweblanguage HTTP/1.1\r\n", 0ms, true});
        ASSERT_TRUE(WaitFor([&] { return attackers.Connections() >= static_cast<long long>(4 * kCap); }));
        std::size_t most = 0;
        for (int sample = 0; sample < 400; ++sample) {
            most = std::max(most, server->Gate().HeldWithWaiting());
            QThread::usleep(500);
        }
        EXPECT_LE(most, kCap);
        EXPECT_GE(most, kCap / 2);  // the flood stood
        const HttpAttackers operatorsOwn(server->ListeningPort(),
                                         {row.operatorHoldsOne ? 1 : 0, 1, "GET /vb.htm HTTP/1.1\r\n", 0ms, true}, "127.0.0.1");
        if (row.operatorHoldsOne) {
            ASSERT_TRUE(WaitFor([&] { return operatorsOwn.Held() == 1; }));
        }
        const std::vector<std::string> misses = OperatorMisses();
        EXPECT_TRUE(misses.empty()) << misses.size() << " of " << kOperatorRequests << ", first: " << misses.front();
        most = std::max(most, server->Gate().HeldWithWaiting());
        EXPECT_LE(most, kCap);
    }
}

// One address connecting and closing again as fast as two threads can: the operator is answered,
// and a stop in the middle of it ends every thread the server started and gives back every
// descriptor, those of connections accepted but not yet taken by the gate's thread too.
TEST_F(HttpServerAttackTest, AOneAddressConnectFloodLeavesTheOperatorAnsweredAndTheStopClean) {
    constexpr long long kFloodConnections = 2000;
    server->Stop();
    const int descriptorsBefore = OpenDescriptors();
    const int threadsBefore = CountProcEntries("/proc/self/task");
    ASSERT_TRUE(server->Start(config));
    {
        const int heldPerThread = int(server->Gate().ConnectionCap());
        const HttpConnectFlood flood(server->ListeningPort(), 2, heldPerThread);
        ASSERT_TRUE(WaitFor([&] { return flood.Connections() >= kFloodConnections; }));
        const std::vector<std::string> misses = OperatorMisses();
        EXPECT_TRUE(misses.empty()) << misses.size() << " of " << kOperatorRequests << ", first: " << misses.front();
        server->Stop();
    }
    EXPECT_TRUE(WaitFor([&] { return CountProcEntries("/proc/self/task") == threadsBefore; }))
        << CountProcEntries("/proc/self/task") << " threads, before " << threadsBefore;
    EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() == descriptorsBefore; }))
        << OpenDescriptors() << " descriptors, before " << descriptorsBefore;
}

// Requests the server never sees: the gate answers them itself, at once.
TEST_F(HttpServerAttackTest, RequestsWithBodiesTheInterfaceDoesNotTakeAreRefusedByTheGate) {
    const struct {
        std::string request;
        std::string status;
    } cases[] = {
        {"POST /vb.htm?getweblanguage HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"PUT /a.bin HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
         "HTTP/1.1 411 Length Required"},
        {"POST /vb.htm HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nbody",
         "HTTP/1.1 400 Bad Request"},
        {"GET /vb.htm?getweblanguage HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(20000, 'p') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& c : cases) {
        const TimedAnswer timed = TimedExchange(server->ListeningPort(), c.request, 5s);
        EXPECT_EQ(StatusLine(timed.answer), c.status) << c.request.substr(0, 40);
        EXPECT_LT(timed.ms, kOperatorAnswerBound.count()) << c.status;
    }
    // A small body within the cap still reaches the server.
    EXPECT_EQ(client->Exchange("POST /vb.htm?getweblanguage HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"),
              PlainOk("OK getweblanguage=9-1\r\n"));
}

// The server library's own loopback port serves nobody but the gate.
TEST_F(HttpServerAttackTest, TheServerBehindTheGateRefusesOtherLocalClients) {
    const HttpServerTestClient direct(server->ServerPort());
    for (const char* target : {"/vb.htm?getweblanguage", "/index.html", "/large.bin"})
        EXPECT_EQ(StatusLine(direct.Get(target)), "HTTP/1.1 403 Forbidden") << target;
    EXPECT_EQ(client->Get("/vb.htm?getweblanguage"), PlainOk("OK getweblanguage=9-1\r\n"));
}

// The large file still arrives whole for a client that reads it.
TEST_F(HttpServerAttackTest, ALargeFileReadAtOnceArrivesWhole) {
    const std::string answer = client->Get("/large.bin");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.size() - (answer.find("\r\n\r\n") + 4), std::size_t(kLargeFileBytes));
}

TEST(HttpRequestHeadTest, BodyLengthsAndKinds) {
    const struct {
        const char* head;
        std::size_t bodyBytes;
        bool forInterface;
        const char* refusedWith;  // start of the gate's answer; empty: goes on
    } cases[] = {
        {"GET /vb.htm?paratest=authority HTTP/1.1\r\nHost: x\r\n\r\n", 0, true, ""},
        {"GET /vb.htm HTTP/1.1\r\n\r\n", 0, true, ""},
        {"GET /vb.html HTTP/1.1\r\n\r\n", 0, false, ""},
        {"GET /sub/vb.htm HTTP/1.1\r\n\r\n", 0, false, ""},
        {"POST /vb.htm?x HTTP/1.1\r\ncontent-length:  12 \r\n\r\n", 12, true, ""},
        {"POST / HTTP/1.1\nContent-Length: 7\nContent-Length: 7\n\n", 7, false, ""},
        {"POST / HTTP/1.1\r\nContent-Length: 4096\r\n\r\n", 4096, false, ""},
        {"POST / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n", 4097, false, "HTTP/1.1 413 "},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 0, false, "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 0, false, "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 0, false, "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 0, false, "HTTP/1.1 400 "},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 0, false, "HTTP/1.1 411 "},
        {"POST / HTTP/1.1\r\nTRANSFER-ENCODING: identity\r\n\r\n", 0, false, "HTTP/1.1 411 "},
    };
    for (const auto& c : cases) {
        const HttpRequestHead head = ReadHttpRequestHead(c.head, 4096);
        const std::string refusal(head.refusal);
        EXPECT_EQ(refusal.substr(0, std::strlen(c.refusedWith)), c.refusedWith) << c.head;
        EXPECT_EQ(head.refusal.empty(), *c.refusedWith == '\0') << c.head;
        if (head.refusal.empty()) {
            EXPECT_EQ(head.bodyBytes, c.bodyBytes) << c.head;
            EXPECT_EQ(head.forInterface, c.forInterface) << c.head;
        }
    }
}

TEST(HttpRequestHeadTest, HeadEnds) {
    const struct {
        std::string received;
        std::size_t from;
        std::size_t end;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\nbody", 0, 27},
        {"GET / HTTP/1.1\nHost: x\n\nbody", 0, 24},
        {"GET / HTTP/1.1\r\nHost: x\r\n\nbody", 0, 26},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r", 0, 0},
        {"GET / HTTP/1.1\r\nHost: x\r\n", 0, 0},
        // Looked for again from a little before the bytes that just arrived.
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", 24, 27},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpHeadEnd(c.received, c.from), c.end) << c.received;
}

}  // namespace
