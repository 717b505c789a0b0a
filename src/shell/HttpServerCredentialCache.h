#pragma once
// Remembers which (user, password, stored hash) triples were verified, so a peer that asks
// again with the same credentials does not pay for a password hash each time (about a second
// of CPU and 64 MiB per check). Only keyed digests are kept, never a password; the key is
// random per run. A changed stored hash (new password, re-hash) no longer matches.
#include <QtCore/QString>
#include <array>
#include <mutex>
#include <set>

class HttpServerCredentialCache {
public:
    static constexpr std::size_t kMaxEntries = 256;

    HttpServerCredentialCache();

    bool Holds(const QString& user, const QString& password, const QString& stored) const;
    void Remember(const QString& user, const QString& password, const QString& stored);

    // The one cache of the program's HTTP interface.
    static HttpServerCredentialCache& Shared();

private:
    using Digest = std::array<unsigned char, 32>;
    Digest DigestOf(const QString& user, const QString& password, const QString& stored) const;

    std::array<unsigned char, 32> m_key{};
    mutable std::mutex m_mutex;
    std::set<Digest> m_verified;
};
