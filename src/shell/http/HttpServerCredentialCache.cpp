/*
 * Remembers outcomes of password checks as keyed digests and rations further checks by client
 * address. The triple memories answer whether a hash can be skipped; the claims limit what runs at
 * once; the per-address entries turn failures and early retries into a wait and a failed-lately
 * mark, the kind of flag ClaimHashSlot takes. One mutex guards all of this state, while the key is
 * written only in the constructor and so is read without it. Each successful claim needs its
 * matching release.
 */
#include "shell/http/HttpServerCredentialCache.h"

#include <algorithm>
#include <sodium.h>

HttpServerCredentialCache::HttpServerCredentialCache() {
    // sodium_init returns 1 when the library was already initialised, so a later cache gets its
    // random key too.
    if (sodium_init() >= 0) randombytes_buf(m_key.data(), m_key.size());
}

HttpServerCredentialCache::Digest HttpServerCredentialCache::DigestOf(const QString& user, const QString& password,
                                                                      const QString& stored) const {
    // Each part with its length first, so no two triples run together into the same bytes.
    QByteArray message;
    for (const QString& part : {user, password, stored}) {
        const QByteArray bytes = part.toUtf8();
        // Lengths count UTF-8 bytes: "ab" and "c" begin "2:ab1:c", while "a" and "bc" begin
        // "1:a2:bc".
        message += QByteArray::number(bytes.size()) + ':' + bytes;
    }
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(message.constData()),
                       std::size_t(message.size()), m_key.data(), m_key.size());
    sodium_memzero(message.data(), std::size_t(message.size()));
    return digest;
}

bool HttpServerCredentialCache::Holds(const QString& user, const QString& password, const QString& stored) const {
    // The digest is computed before the lock is taken, so other threads do not wait for it.
    const Digest digest = DigestOf(user, password, stored);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_verified.count(digest) != 0;
}

void HttpServerCredentialCache::Remember(const QString& user, const QString& password, const QString& stored) {
    const Digest digest = DigestOf(user, password, stored);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_verified.size() >= kMaxEntries) m_verified.clear();  // bounded; old entries only cost a hash again
    m_verified.insert(digest);
}

bool HttpServerCredentialCache::HoldsFailure(const QString& user, const QString& password, const QString& stored,
                                             Clock::time_point now) const {
    const Digest digest = DigestOf(user, password, stored);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_failedUntil.find(digest);
    // The end is exclusive: a triple that failed at second 10 is held until just before second 15.
    return found != m_failedUntil.end() && now < found->second;
}

void HttpServerCredentialCache::RememberFailure(const QString& user, const QString& password, const QString& stored,
                                                Clock::time_point now) {
    const Digest digest = DigestOf(user, password, stored);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Expired entries go first; everything is dropped only when all the entries are still in
    // force.
    if (m_failedUntil.size() >= kMaxEntries) {
        for (auto it = m_failedUntil.begin(); it != m_failedUntil.end();)
            it = it->second <= now ? m_failedUntil.erase(it) : std::next(it);
        if (m_failedUntil.size() >= kMaxEntries) m_failedUntil.clear();  // bounded; forgetting only costs a hash
    }
    // Assignment rather than insert, so a triple that fails again starts a fresh period.
    m_failedUntil[digest] = now + kFailureMemory;
}

bool HttpServerCredentialCache::ClaimCheck(const QString& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // insert reports false when the address is already in the set, so test and claim are one step
    // under the lock.
    return m_checking.insert(client).second;
}

void HttpServerCredentialCache::ReleaseCheck(const QString& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_checking.erase(client);
}

bool HttpServerCredentialCache::ClaimHashSlot(bool clientFailedLately) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An address that failed lately may use 3 - 2 = 1 slot, and m_hashing counts everyone's
    // hashes, so it gets a slot only when no hash is running; others get one while fewer than
    // three run.
    const int usable = clientFailedLately ? kHashSlots - kSlotsKeptForUnfailed : kHashSlots;
    if (m_hashing >= usable) return false;
    ++m_hashing;
    return true;
}

// Call once for each ClaimHashSlot that returned true; an extra call would lower the count and let
// too many hashes run.
void HttpServerCredentialCache::ReleaseHashSlot() {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_hashing;
}

// Four failures give no wait, five give 1 s, six 2 s, ten 32 s; eleven would give 64 s and are
// held to 60 s. Capping the doublings also keeps the shift within range.
HttpServerCredentialCache::Clock::duration HttpServerCredentialCache::WaitAfterFailures(int failures) {
    if (failures < kFailuresWithoutWait) return Clock::duration::zero();
    const int doublings = std::min(failures - kFailuresWithoutWait, 16);  // 2^16 s is far past the longest wait
    return std::min<Clock::duration>(std::chrono::seconds(1) * (1LL << doublings), kLongestWait);
}

HttpServerCredentialCache::ClientStanding HttpServerCredentialCache::StandingOf(const QString& client,
                                                                                Clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_clientFailures.find(client);
    // Looks up without creating an entry, so merely asking takes no room in the bounded map.
    if (found == m_clientFailures.end() || now - found->second.last >= kClientFailureMemory) return {};
    ClientFailures& standing = found->second;
    if (now < standing.askAgainAt) {
        standing.impatient = true;
        // Renewing last keeps the mark alive while the address goes on asking too early.
        standing.last = now;
    }
    // waitUntil may be long past, or never set; the clamp makes either a wait of zero.
    return {standing.count > 0 || standing.impatient, std::max(Clock::duration::zero(), standing.waitUntil - now)};
}

void HttpServerCredentialCache::RememberBusyAnswer(const QString& client, Clock::time_point now,
                                                   Clock::duration retryAfter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ClientFailures& standing = EntryOf(client, now);
    // With a retryAfter of 4 s, asking again after 1 s counts as impatient, after 2 s it does not.
    standing.askAgainAt = now + retryAfter / 2;  // half: a retry on time may arrive a little early
    // For an address already failing or impatient, last stays as it is, so busy answers alone do
    // not prolong its record.
    if (!standing.impatient && standing.count == 0) standing.last = now;
}

void HttpServerCredentialCache::RememberClientFailure(const QString& client, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ClientFailures& failures = EntryOf(client, now);
    // Counted before the wait is computed, so the wait already includes this failure.
    ++failures.count;
    failures.last = now;
    failures.waitUntil = now + WaitAfterFailures(failures.count);
}

HttpServerCredentialCache::ClientFailures& HttpServerCredentialCache::EntryOf(const QString& client,
                                                                              Clock::time_point now) {
    auto found = m_clientFailures.find(client);
    if (found != m_clientFailures.end() && now - found->second.last >= kClientFailureMemory) {
        m_clientFailures.erase(found);
        found = m_clientFailures.end();
    }
    if (found == m_clientFailures.end()) {
        // Room is made before the insertion, so the new entry cannot be the one evicted. The
        // reference returned stays valid only until its entry is erased, hence the lock the caller
        // holds.
        MakeRoomForClient(now);
        found = m_clientFailures.emplace(client, ClientFailures{0, now, {}, {}, false}).first;
    }
    return found->second;
}

void HttpServerCredentialCache::ForgetClientFailures(const QString& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops the whole entry: count, wait and impatience alike.
    m_clientFailures.erase(client);
}

void HttpServerCredentialCache::MakeRoomForClient(Clock::time_point now) {
    if (m_clientFailures.size() < kMaxClients) return;
    for (auto it = m_clientFailures.begin(); it != m_clientFailures.end();)
        it = now - it->second.last >= kClientFailureMemory ? m_clientFailures.erase(it) : std::next(it);
    if (m_clientFailures.size() < kMaxClients) return;
    // Bounded: the address that failed longest ago goes first; forgetting it only shortens its wait.
    const auto oldest = std::min_element(m_clientFailures.begin(), m_clientFailures.end(),
                                         [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    // One eviction is enough, as each call comes before a single insertion.
    m_clientFailures.erase(oldest);
}
