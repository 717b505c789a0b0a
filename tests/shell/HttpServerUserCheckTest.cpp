// Wrong passwords against the real server must not occupy its five threads with password
// hashes: a failed pair is remembered for a few seconds, a client address gets one hash at a
// time (its next request meanwhile is told to come again), an address that keeps failing waits
// longer each time, other addresses are answered as before, and an unknown name costs the same
// hash as a known one.
// Hashes are counted through the user check's verifier, which still runs the real one.
#include "HttpServerFixture.h"
#include "common/WaitFor.h"
#include "shell/http/HttpServerCredentialCache.h"
#include "shell/http/HttpServerUserCheck.h"

#include <QtCore/QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Basic = HttpServerTestClient;
using Clock = std::chrono::steady_clock;

std::string BusyReply(int retryAfterSeconds = 1) {
    return "HTTP/1.1 503 Service Unavailable\r\nRetry-After: " + std::to_string(retryAfterSeconds) +
           "\r\nPragma: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
}

// A password no earlier test in this process has tried, so nothing about it is remembered yet.
std::string FreshWrongPassword() { return "wrong-" + QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

// Counts the hashes per password, the most running at once per user, and can hold one
// password's hash until released.
class CountingVerifier {
public:
    CountingVerifier() {
        HttpServerUserCheck::SetVerifier([this](int userId, const QString& stored, const QString& password) {
            return Verify(userId, stored, password);
        });
    }
    ~CountingVerifier() {
        Release();
        HttpServerUserCheck::SetVerifier({});
    }
    void Hold(const std::string& password) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = password;
    }
    void Release() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held.clear();
        m_changed.notify_all();
    }
    bool Holding() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_holding;
    }
    int Hashes(const std::string& password) {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_hashes[password];
    }
    int MostAtOnceForOneUser() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_mostAtOnce;
    }

private:
    bool Verify(int userId, const QString& stored, const QString& password) {
        const std::string typed = password.toStdString();
        {
            std::unique_lock<std::mutex> lock(m_lock);
            ++m_hashes[typed];
            m_mostAtOnce = std::max(m_mostAtOnce, ++m_running[userId]);
            m_holding = typed == m_held;
            m_changed.wait(lock, [&] { return typed != m_held; });
            m_holding = false;
        }
        const bool right = PasswordHash::VerifyUser(userId, stored, password);
        std::lock_guard<std::mutex> guard(m_lock);
        --m_running[userId];
        return right;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_held;
    bool m_holding = false;
    std::map<std::string, int> m_hashes;
    std::map<int, int> m_running;
    int m_mostAtOnce = 0;
};

// Counts the checks per password; a password starting with "wrong-" is refused after holding
// its thread for holdWrong without the CPU (a flood's hashes cost a test machine nothing), every
// other one gets the real hash. startOf: when the check of a password began.
class QuickWrongVerifier {
public:
    explicit QuickWrongVerifier(std::chrono::milliseconds holdWrong = {}) : m_holdWrong(holdWrong) {
        HttpServerUserCheck::SetVerifier([this](int userId, const QString& stored, const QString& password) {
            const std::string typed = password.toStdString();
            {
                std::lock_guard<std::mutex> guard(m_lock);
                ++m_hashes[typed];
                m_started.emplace(typed, Clock::now());
            }
            if (typed.rfind("wrong-", 0) != 0) return PasswordHash::VerifyUser(userId, stored, password);
            std::this_thread::sleep_for(m_holdWrong);
            return false;
        });
    }
    ~QuickWrongVerifier() { HttpServerUserCheck::SetVerifier({}); }
    int Hashes(const std::string& password) {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_hashes[password];
    }
    std::optional<Clock::time_point> StartOf(const std::string& password) {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_started.find(password);
        if (found == m_started.end()) return std::nullopt;
        return found->second;
    }

private:
    const std::chrono::milliseconds m_holdWrong;
    std::mutex m_lock;
    std::map<std::string, int> m_hashes;
    std::map<std::string, Clock::time_point> m_started;
};

}  // namespace

TEST(HttpServerCredentialCache, RemembersAFailureForAFewSecondsAndOneCheckPerClient) {
    HttpServerCredentialCache cache;
    const auto t0 = Clock::now();
    const QString user = QStringLiteral("admin"), stored = QStringLiteral("$argon2id$stored");
    cache.RememberFailure(user, QStringLiteral("bad"), stored, t0);
    const struct {
        const char* what;
        QString user, password, stored;
        Clock::duration after;
        bool held;
    } cases[] = {
        {"at once", user, "bad", stored, {}, true},
        {"just before the end", user, "bad", stored, HttpServerCredentialCache::kFailureMemory - std::chrono::milliseconds(1), true},
        {"at the end", user, "bad", stored, HttpServerCredentialCache::kFailureMemory, false},
        {"another password", user, "Bad", stored, {}, false},
        {"another user", "guard", "bad", stored, {}, false},
        {"a changed stored hash", user, "bad", "$argon2id$new", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cache.HoldsFailure(c.user, c.password, c.stored, t0 + c.after), c.held) << c.what;
    EXPECT_FALSE(cache.Holds(user, QStringLiteral("bad"), stored));  // a failure is never a success

    const QString client = QStringLiteral("192.168.1.20");
    EXPECT_TRUE(cache.ClaimCheck(client));
    EXPECT_FALSE(cache.ClaimCheck(client));
    EXPECT_TRUE(cache.ClaimCheck(QStringLiteral("192.168.1.21")));
    cache.ReleaseCheck(client);
    EXPECT_TRUE(cache.ClaimCheck(client));
}

TEST(HttpServerCredentialCache, AnAddressThatKeepsFailingWaitsLongerAndLeavesTheLastHashSlot) {
    using Cache = HttpServerCredentialCache;
    using std::chrono::seconds;
    const struct {
        int failures;
        Clock::duration wait;
    } waits[] = {
        {0, {}}, {1, {}}, {Cache::kFailuresWithoutWait - 1, {}}, {Cache::kFailuresWithoutWait, seconds(1)},
        {Cache::kFailuresWithoutWait + 1, seconds(2)}, {Cache::kFailuresWithoutWait + 5, seconds(32)},
        {Cache::kFailuresWithoutWait + 6, Cache::kLongestWait}, {100000, Cache::kLongestWait},
    };
    for (const auto& c : waits) EXPECT_EQ(Cache::WaitAfterFailures(c.failures), c.wait) << c.failures;

    Cache cache;
    const QString flooder = QStringLiteral("192.168.1.20"), other = QStringLiteral("192.168.1.21");
    const auto t0 = Clock::now();
    for (int i = 0; i < Cache::kFailuresWithoutWait - 1; ++i) cache.RememberClientFailure(flooder, t0);
    EXPECT_TRUE(cache.StandingOf(flooder, t0).failedLately);
    EXPECT_EQ(cache.StandingOf(flooder, t0).wait, Clock::duration::zero());
    cache.RememberClientFailure(flooder, t0);
    EXPECT_EQ(cache.StandingOf(flooder, t0).wait, seconds(1));
    EXPECT_EQ(cache.StandingOf(flooder, t0 + seconds(1)).wait, Clock::duration::zero());
    cache.RememberClientFailure(flooder, t0 + seconds(1));
    EXPECT_EQ(cache.StandingOf(flooder, t0 + seconds(1)).wait, seconds(2));
    EXPECT_FALSE(cache.StandingOf(other, t0).failedLately);
    // Quiet long enough, the address starts afresh; so it does after a hashed right login.
    const auto later = t0 + seconds(1) + Cache::kClientFailureMemory;
    EXPECT_FALSE(cache.StandingOf(flooder, later).failedLately);
    cache.RememberClientFailure(flooder, later);
    EXPECT_EQ(cache.StandingOf(flooder, later).wait, Clock::duration::zero());
    cache.ForgetClientFailures(flooder);
    EXPECT_FALSE(cache.StandingOf(flooder, later).failedLately);

    // Addresses that failed lately leave the kept slots to those that have not.
    for (int i = 0; i < Cache::kHashSlots - Cache::kSlotsKeptForUnfailed; ++i) EXPECT_TRUE(cache.ClaimHashSlot(true)) << i;
    EXPECT_FALSE(cache.ClaimHashSlot(true));
    for (int i = 0; i < Cache::kSlotsKeptForUnfailed; ++i) EXPECT_TRUE(cache.ClaimHashSlot(false)) << i;
    EXPECT_FALSE(cache.ClaimHashSlot(false));
    cache.ReleaseHashSlot();
    EXPECT_FALSE(cache.ClaimHashSlot(true));
    EXPECT_TRUE(cache.ClaimHashSlot(false));
}

TEST(HttpServerCredentialCache, AnAddressAskingAgainBeforeItsRetryAfterCountsAsFailing) {
    using Cache = HttpServerCredentialCache;
    using std::chrono::milliseconds;
    const auto t0 = Clock::now();
    const struct {
        const char* what;
        Clock::duration askedAgainAfter;
        bool failing;
    } cases[] = {
        {"at once", milliseconds(5), true},
        {"before half the wait", milliseconds(400), true},
        {"after half the wait", milliseconds(600), false},
        {"on time", milliseconds(1000), false},
    };
    for (const auto& c : cases) {
        Cache cache;
        const QString client = QStringLiteral("192.168.1.20");
        cache.RememberBusyAnswer(client, t0, std::chrono::seconds(1));
        EXPECT_EQ(cache.StandingOf(client, t0 + c.askedAgainAfter).failedLately, c.failing) << c.what;
        // Marked, it stays so however patient it is later, until a hashed right login.
        EXPECT_EQ(cache.StandingOf(client, t0 + std::chrono::seconds(30)).failedLately, c.failing) << c.what;
        EXPECT_EQ(cache.StandingOf(client, t0 + std::chrono::seconds(30)).wait, Clock::duration::zero()) << c.what;
        cache.ForgetClientFailures(client);
        EXPECT_FALSE(cache.StandingOf(client, t0 + std::chrono::seconds(30)).failedLately) << c.what;
    }
}

TEST_F(HttpServerTest, AnAddressBeingCheckedIsAnsweredBusyAndOtherAddressesAtOnce) {
    CountingVerifier hashes;
    const std::string target = "/vb.htm?paratest=authority";
    const HttpServerTestClient second(server->ListeningPort(), "127.0.0.2");
    // A right pair checked once is answered from memory afterwards, hash or no hash running.
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("admin", "admin-pass")), PlainOk("OK authority=255\r\n"));

    const std::string held = FreshWrongPassword();
    hashes.Hold(held);
    std::string heldAnswer;
    std::thread slow([&] { heldAnswer = client->Get(target, Basic::BasicHeader("admin", held)); });
    ASSERT_TRUE(WaitFor([&] { return hashes.Holding(); }));

    const std::string other = FreshWrongPassword();
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("admin", other)), BusyReply());
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=admin", Basic::BasicHeader("admin", other)), BusyReply());
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("night", other)), BusyReply());
    EXPECT_EQ(hashes.Hashes(other), 0);
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("admin", "admin-pass")), PlainOk("OK authority=255\r\n"));
    // Another address is checked at once, for any name, the one being checked included.
    EXPECT_EQ(second.Get(target, Basic::BasicHeader("night", "night-pass")), PlainOk("OK authority=3\r\n"));
    const std::string third = FreshWrongPassword();
    EXPECT_EQ(second.Get(target, Basic::BasicHeader("admin", third)), UnauthorizedReply());
    EXPECT_EQ(hashes.Hashes(third), 1);

    hashes.Release();
    slow.join();
    EXPECT_EQ(heldAnswer, UnauthorizedReply());
    // The failed pair is answered from memory; the address is free again for another pair.
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("admin", held)), UnauthorizedReply());
    EXPECT_EQ(hashes.Hashes(held), 1);
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("admin", other)), UnauthorizedReply());
    EXPECT_EQ(hashes.Hashes(other), 1);
}

// An unknown name is checked against a hash like a known one: the same work, so the time of the
// answer tells no names apart. Counted through the verifier; the times compared only as a ratio.
TEST_F(HttpServerTest, AnUnknownNameCostsTheSameHashAsAKnownOne) {
    CountingVerifier hashes;
    const std::string target = "/vb.htm?paratest=authority";
    EXPECT_EQ(client->Get(target, Basic::BasicHeader("nobody", FreshWrongPassword())), UnauthorizedReply());
    const auto timeOf = [&](const std::string& user, const std::string& password) {
        const auto asked = Clock::now();
        EXPECT_EQ(client->Get(target, Basic::BasicHeader(user, password)), UnauthorizedReply()) << user;
        return Clock::now() - asked;
    };
    Clock::duration unknownTime = Clock::duration::max(), knownTime = Clock::duration::max();
    // Two rounds: with the warm-up that makes five failed hashes from this address, the most an
    // address gets before it has to wait between hashes.
    for (int round = 0; round < 2; ++round) {
        const std::string unknownPassword = FreshWrongPassword(), knownPassword = FreshWrongPassword();
        unknownTime = std::min(unknownTime, timeOf("nobody", unknownPassword));
        knownTime = std::min(knownTime, timeOf("admin", knownPassword));
        EXPECT_EQ(hashes.Hashes(unknownPassword), 1);
        EXPECT_EQ(hashes.Hashes(knownPassword), 1);
        // Asked again at once, both are answered from memory alike.
        timeOf("nobody", unknownPassword);
        timeOf("admin", knownPassword);
        EXPECT_EQ(hashes.Hashes(unknownPassword), 1);
        EXPECT_EQ(hashes.Hashes(knownPassword), 1);
    }
    const double ratio = std::chrono::duration<double>(unknownTime) / std::chrono::duration<double>(knownTime);
    EXPECT_GT(ratio, 0.33);
    EXPECT_LT(ratio, 3.0);
}

// A flood of wrong passwords for a name from one address: another address's right login for
// the same name, never checked before, is answered while the flood runs.
TEST_F(HttpServerTest, AFloodFromOneAddressLeavesAnotherAddressesRightLoginAnswered) {
    // The server's memory of checked pairs lasts the whole process, and earlier tests log in
    // with the fixture's password: a password of this test's own makes the first login a hash.
    const std::string right = "right-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update UserList set UserPsw = ? where UserID = ?"),
                           {PasswordHash::Hash(QString::fromStdString(right)), ids.admin}));
    CountingVerifier hashes;
    const std::string target = "/vb.htm?paratest=authority";
    const HttpServerTestClient second(server->ListeningPort(), "127.0.0.2");

    constexpr int kWrongClients = 12;
    std::vector<std::string> wrong;
    for (int i = 0; i < kWrongClients; ++i) wrong.push_back(FreshWrongPassword());
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0}, busy{0}, otherAnswers{0};
    std::vector<std::thread> attackers;
    const auto started = Clock::now();
    for (const std::string& password : wrong)
        attackers.emplace_back([&, password] {
            const std::string header = Basic::BasicHeader("admin", password);
            while (!stop) {
                const std::string answer = client->Get(target, header);
                if (answer == UnauthorizedReply()) ++refused;
                else if (answer == BusyReply()) ++busy;
                else ++otherAnswers;
            }
        });

    // Let the attack reach every thread of the server before the right client asks.
    ASSERT_TRUE(WaitFor([&] { return refused + busy >= 2 * kWrongClients; }));
    Clock::duration slowest{};
    for (int i = 0; i < 20; ++i) {
        const auto asked = Clock::now();
        EXPECT_EQ(second.Get(target, Basic::BasicHeader("admin", right)), PlainOk("OK authority=255\r\n")) << i;
        slowest = std::max(slowest, Clock::now() - asked);
    }
    EXPECT_EQ(second.Get(target, Basic::BasicHeader("night", "night-pass")), PlainOk("OK authority=3\r\n"));
    stop = true;
    for (std::thread& attacker : attackers) attacker.join();
    const auto elapsed = Clock::now() - started;

    // Generous: a thread free within a second or two; with every thread hashing it was many.
    EXPECT_LT(slowest, std::chrono::seconds(3));
    EXPECT_EQ(hashes.Hashes(right), 1);  // checked once, then answered from memory
    EXPECT_EQ(otherAnswers, 0);
    EXPECT_GT(refused, 0);
    EXPECT_LE(hashes.MostAtOnceForOneUser(), 2);  // one hash per address
    // Each wrong pair costs at most one hash per memory period.
    const int periods = 1 + int(elapsed / HttpServerCredentialCache::kFailureMemory);
    for (const std::string& password : wrong) EXPECT_LE(hashes.Hashes(password), periods) << password;
}

// Wrong logins from forty addresses, each password new so each costs a hash: a pair verified
// before is answered at once all the same, for a quick answer never waits for a thread that
// hashes. The hash is made to hold its thread for a second without the CPU, so what is timed is
// the wait for a thread, not the machine.
TEST_F(HttpServerTest, AVerifiedPairIsAnsweredAtOnceDuringAFloodFromFortyAddresses) {
    std::atomic<int> hashing{0}, mostHashing{0};
    struct RealVerifierAtTheEnd {
        ~RealVerifierAtTheEnd() { HttpServerUserCheck::SetVerifier({}); }
    } realVerifierAtTheEnd;
    HttpServerUserCheck::SetVerifier([&](int userId, const QString& stored, const QString& password) {
        const int now = ++hashing;
        for (int most = mostHashing; now > most && !mostHashing.compare_exchange_weak(most, now);) {}
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const bool right = PasswordHash::VerifyUser(userId, stored, password);
        --hashing;
        return right;
    });
    const std::string target = "/vb.htm?paratest=authority";
    const std::string right = Basic::BasicHeader("admin", "admin-pass");
    ASSERT_EQ(client->Get(target, right), PlainOk("OK authority=255\r\n"));

    constexpr int kAddresses = 40;
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0}, otherAnswers{0};
    std::vector<std::thread> attackers;
    for (int i = 0; i < kAddresses; ++i)
        attackers.emplace_back([&, i] {
            const HttpServerTestClient from(server->ListeningPort(), "127.0.0." + std::to_string(10 + i));
            while (!stop) {
                const std::string answer = from.Get(target, Basic::BasicHeader("admin", FreshWrongPassword()));
                if (answer == UnauthorizedReply()) ++refused;
                else if (answer != BusyReply()) ++otherAnswers;
            }
        });
    // Asked while every hash the server allows is running.
    EXPECT_TRUE(WaitFor([&] { return hashing >= 3; }));
    Clock::duration slowest{};
    for (int i = 0; i < 5; ++i) {
        const auto asked = Clock::now();
        EXPECT_EQ(HttpServerTestClient(server->ListeningPort(), "127.0.0.2").Get(target, right),
                  PlainOk("OK authority=255\r\n"))
            << i;
        slowest = std::max(slowest, Clock::now() - asked);
    }
    stop = true;
    for (std::thread& attacker : attackers) attacker.join();
    EXPECT_LT(slowest, std::chrono::milliseconds(500));
    EXPECT_GT(refused, 0);
    EXPECT_EQ(otherAnswers, 0);
    EXPECT_LE(mostHashing, HttpServerCredentialCache::kHashSlots);
}

// An address that keeps sending wrong passwords is answered busy, without a hash, until its wait
// is over, and its next failure makes it wait longer; its right login waits too. Another address
// is checked at once meanwhile, and a pair verified there is answered from memory to anyone.
TEST_F(HttpServerTest, AnAddressThatKeepsFailingWaitsLongerEachTime) {
    QuickWrongVerifier hashes;
    const std::string target = "/vb.htm?paratest=authority";
    const HttpServerTestClient flooder(server->ListeningPort(), "127.0.0.5");
    const HttpServerTestClient other(server->ListeningPort(), "127.0.0.6");
    for (int i = 0; i < HttpServerCredentialCache::kFailuresWithoutWait; ++i)
        EXPECT_EQ(flooder.Get(target, Basic::BasicHeader("admin", FreshWrongPassword())), UnauthorizedReply()) << i;

    const std::string waiting = FreshWrongPassword();
    EXPECT_EQ(flooder.Get(target, Basic::BasicHeader("admin", waiting)), BusyReply(1));
    EXPECT_EQ(flooder.Get(target, Basic::BasicHeader("guard", "guard-pass")), BusyReply(1));
    EXPECT_EQ(flooder.Get("/vb.htm?cmd=get&device=all&username=guard", Basic::BasicHeader("guard", "guard-pass")),
              BusyReply(1));
    EXPECT_EQ(hashes.Hashes(waiting) + hashes.Hashes("guard-pass"), 0);
    EXPECT_EQ(other.Get(target, Basic::BasicHeader("guard", "guard-pass")), PlainOk("OK authority=7\r\n"));
    EXPECT_EQ(flooder.Get(target, Basic::BasicHeader("guard", "guard-pass")), PlainOk("OK authority=7\r\n"));
    EXPECT_EQ(hashes.Hashes("guard-pass"), 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(flooder.Get(target, Basic::BasicHeader("admin", waiting)), UnauthorizedReply());
    EXPECT_EQ(hashes.Hashes(waiting), 1);
    const std::string longer = flooder.Get(target, Basic::BasicHeader("admin", FreshWrongPassword()));
    // Two seconds from the last failure; one when this machine took over a second to ask again.
    EXPECT_TRUE(longer == BusyReply(2) || longer == BusyReply(1)) << longer;
}

// Addresses that loop wrong passwords for the admin, each asking again the moment it is answered
// (from 127.0.0.10 on), until the flood goes out of scope.
class WrongPasswordFlood {
public:
    WrongPasswordFlood(int port, int addresses) : m_answered(std::size_t(addresses)) {
        for (int i = 0; i < addresses; ++i)
            m_flooders.emplace_back([this, port, i] {
                const HttpServerTestClient from(port, "127.0.0." + std::to_string(10 + i));
                while (!m_stop) {
                    const std::string answer = from.Get(kTarget, Basic::BasicHeader("admin", FreshWrongPassword()));
                    if (answer.rfind("HTTP/1.1 401 ", 0) == 0 || answer.rfind("HTTP/1.1 503 ", 0) == 0)
                        ++m_answered[std::size_t(i)];
                    else
                        ++m_otherAnswers;
                }
            });
    }
    ~WrongPasswordFlood() {
        m_stop = true;
        for (std::thread& flooder : m_flooders) flooder.join();
    }
    // Every address was answered and asked again at once: none of them is new to the server.
    bool EveryAddressAskedAgain() const {
        return std::all_of(m_answered.begin(), m_answered.end(), [](const std::atomic<int>& n) { return n > 1; });
    }
    int OtherAnswers() const { return m_otherAnswers; }

    static constexpr const char* kTarget = "/vb.htm?paratest=authority";

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::atomic<int>> m_answered;  // refusals and busy answers, per address
    std::atomic<int> m_otherAnswers{0};
    std::vector<std::thread> m_flooders;
};

// Forty addresses loop wrong passwords for the admin, each asking again the moment it is answered.
// Once every one of them has been answered and asked again (not all of them can have had a hash
// yet: the flood shares one), the right login of a user not accepted before, from an address that
// has not failed, is the first answer it gets, and its hash starts within the bound: it never
// waits for the flood's. The flood's hashes hold their thread without the CPU, so what is
// timed is the wait for a hash slot, not this machine; the right logins get the real hash.
TEST_F(HttpServerTest, RightLoginsAreCheckedAtOnceDuringAWrongPasswordFloodFromFortyAddresses) {
    QuickWrongVerifier hashes(std::chrono::milliseconds(300));
    const WrongPasswordFlood flood(server->ListeningPort(), 40);
    ASSERT_TRUE(WaitFor([&] { return flood.EveryAddressAskedAgain(); }, 60000));

    const struct {
        const char* from;
        const char* user;
        const char* password;
        const char* answer;
    } logins[] = {
        {"127.0.0.2", "admin", "admin-pass", "OK authority=255\r\n"},
        {"127.0.0.3", "guard", "guard-pass", "OK authority=7\r\n"},
        {"127.0.0.4", "night", "night-pass", "OK authority=3\r\n"},
    };
    for (const auto& login : logins) {
        const auto asked = Clock::now();
        EXPECT_EQ(HttpServerTestClient(server->ListeningPort(), login.from)
                      .Get(WrongPasswordFlood::kTarget, Basic::BasicHeader(login.user, login.password)),
                  PlainOk(login.answer))
            << login.user;
        const std::optional<Clock::time_point> hashed = hashes.StartOf(login.password);
        ASSERT_TRUE(hashed) << login.user;
        EXPECT_LT(*hashed - asked, std::chrono::seconds(2)) << login.user;
    }
    EXPECT_EQ(flood.OtherAnswers(), 0);
}

// The same flood just begun: none of its addresses has failed yet, so none is known as a flooder
// by its failures. Each asks again the moment it is told busy, which marks it; a login retried
// after the Retry-After it was given is hashed within two seconds of its first ask.
TEST_F(HttpServerTest, ALoginRetriedAsToldIsCheckedWithinTwoSecondsOfAFloodsStart) {
    QuickWrongVerifier hashes(std::chrono::milliseconds(300));
    const WrongPasswordFlood flood(server->ListeningPort(), 40);
    const HttpServerTestClient operatorClient(server->ListeningPort(), "127.0.0.2");
    const auto asked = Clock::now();
    std::string answer;
    for (int tries = 0; tries < 10; ++tries) {
        answer = operatorClient.Get(WrongPasswordFlood::kTarget, Basic::BasicHeader("guard", "guard-pass"));
        if (answer.rfind("HTTP/1.1 503 ", 0) != 0) break;
        const std::size_t at = answer.find("Retry-After: ");
        ASSERT_NE(at, std::string::npos) << answer;
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(answer.substr(at + 13))));
    }
    EXPECT_EQ(answer, PlainOk("OK authority=7\r\n"));
    const std::optional<Clock::time_point> hashed = hashes.StartOf("guard-pass");
    ASSERT_TRUE(hashed);
    EXPECT_LT(*hashed - asked, std::chrono::seconds(2));
}
