#pragma once
// What the HTTP interface remembers of the credentials it checked, so a password hash (about a
// second of CPU and 64 MiB) is paid only when it must be: (user, password, stored hash) triples
// that were verified, triples that failed for a few seconds, which client addresses have a
// check running, and how many hashes run. Only keyed digests are kept, never a password; the key is random per run. A changed
// stored hash (new password, re-hash) no longer matches either memory.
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
    // finds a thread, however many addresses send wrong passwords. A check that finds every
    // slot taken is answered busy at once rather than waiting on a thread.
    static constexpr int kHashSlots = 3;
    bool ClaimHashSlot();
    void ReleaseHashSlot();

    // The one cache of the program's HTTP interface.
    static HttpServerCredentialCache& Shared();

private:
    using Digest = std::array<unsigned char, 32>;
    Digest DigestOf(const QString& user, const QString& password, const QString& stored) const;

    std::array<unsigned char, 32> m_key{};
    mutable std::mutex m_mutex;
    std::set<Digest> m_verified;
    std::map<Digest, Clock::time_point> m_failedUntil;
    std::set<QString> m_checking;
    int m_hashing = 0;
};
