#pragma once
// What the HTTP interface remembers of the credentials it checked, so a password hash (a good
// part of a CPU and 64 MiB) is paid only when it must be: (user, password, stored hash) triples
// that were verified, triples that failed for a few seconds, which client addresses have a
// check running, how many hashes run, and how often each address failed lately. Only keyed
// digests are kept, never a password; the key is random per run. A changed stored hash (new
// password, re-hash) no longer matches either memory.
//
// Hashes are shared fairly between addresses: an address whose logins keep failing waits longer
// and longer before its next hash (it is answered busy meanwhile, at no cost), and addresses
// that failed lately share a single hash slot, so an address that has not failed finds one at
// once however many others send wrong passwords.
//
// Each server has its own (see HttpServerServices::ForProgram): what one server checked says
// nothing to another, and a new one starts from nothing.
#include <QtCore/QString>
#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

class HttpServerCredentialCache {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxEntries = 256;
    // Long enough that a peer repeating a wrong password costs one hash per period, short
    // enough that a password just corrected elsewhere is soon checked afresh.
    static constexpr std::chrono::seconds kFailureMemory{5};

    HttpServerCredentialCache();

    bool Holds(const QString& user, const QString& password, const QString& stored) const;
    void Remember(const QString& user, const QString& password, const QString& stored);

    // A triple that failed less than kFailureMemory before now.
    bool HoldsFailure(const QString& user, const QString& password, const QString& stored, Clock::time_point now) const;
    void RememberFailure(const QString& user, const QString& password, const QString& stored, Clock::time_point now);

    // One check at a time per client address: true claims the address until ReleaseCheck;
    // false when a check for that address is running already.
    bool ClaimCheck(const QString& client);
    void ReleaseCheck(const QString& client);

    // Password hashes running at once over all clients. The server has five threads: with at
    // most three of them hashing, a pair already verified (and every other quick answer) always
    // finds a thread, however many addresses send wrong passwords. A check that finds no slot
    // it may take is answered busy at once rather than waiting on a thread. Addresses that
    // failed lately share one slot; the others stay free for addresses that have not, and so
    // does the CPU a flood's hashes would take from their checks.
    static constexpr int kHashSlots = 3;
    static constexpr int kSlotsKeptForUnfailed = 2;
    bool ClaimHashSlot(bool clientFailedLately);
    void ReleaseHashSlot();

    // Failed hashes of one address since its last hashed right login, forgotten once it has
    // not failed for kClientFailureMemory. The first kFailuresWithoutWait cost no wait (a
    // person mistyping, a peer trying its few stored passwords); each further one doubles
    // the wait before the address's next hash, from one second up to kLongestWait.
    static constexpr int kFailuresWithoutWait = 5;
    static constexpr std::chrono::seconds kLongestWait{60};
    static constexpr std::chrono::minutes kClientFailureMemory{10};
    static constexpr std::size_t kMaxClients = 4096;
    static Clock::duration WaitAfterFailures(int failures);

    struct ClientStanding {
        bool failedLately = false;  // or asked again before it was told to, see RememberBusyAnswer
        Clock::duration wait{};     // before the address's next hash; zero: it may have one now
    };
    // Also marks an address that asks again before half the wait of its last busy answer has
    // passed: it counts as failing from then on. A flood's new addresses retry the moment they
    // are answered and would otherwise hold every slot kept for unfailed addresses until each of
    // them had its first hash; a person or peer retrying as Retry-After asks is not slowed.
    ClientStanding StandingOf(const QString& client, Clock::time_point now);
    void RememberBusyAnswer(const QString& client, Clock::time_point now, Clock::duration retryAfter);
    void RememberClientFailure(const QString& client, Clock::time_point now);
    void ForgetClientFailures(const QString& client);

private:
    using Digest = std::array<unsigned char, 32>;
    Digest DigestOf(const QString& user, const QString& password, const QString& stored) const;

    std::array<unsigned char, 32> m_key{};
    mutable std::mutex m_mutex;
    std::set<Digest> m_verified;
    std::map<Digest, Clock::time_point> m_failedUntil;
    struct ClientFailures {
        int count = 0;
        Clock::time_point last;
        Clock::time_point waitUntil;
        Clock::time_point askAgainAt;  // asking before this is impatient
        bool impatient = false;
    };
    // The entry of an address, afresh when it was quiet for kClientFailureMemory; lock held.
    ClientFailures& EntryOf(const QString& client, Clock::time_point now);
    void MakeRoomForClient(Clock::time_point now);

    std::set<QString> m_checking;
    int m_hashing = 0;
    std::map<QString, ClientFailures> m_clientFailures;
};
