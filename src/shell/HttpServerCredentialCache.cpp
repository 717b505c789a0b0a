/*
 * Reduces a user, password and stored hash to one keyed digest and keeps a set of such digests.
 * Holds and Remember both go through DigestOf and the key drawn in the constructor, so their
 * digests match only within one instance. The mutex guards just the set; hashing is done before it
 * is taken.
 */
#include "shell/HttpServerCredentialCache.h"

#include <sodium.h>

HttpServerCredentialCache::HttpServerCredentialCache() {
    if (sodium_init() >= 0) randombytes_buf(m_key.data(), m_key.size());
}

HttpServerCredentialCache& HttpServerCredentialCache::Shared() {
    static HttpServerCredentialCache cache;
    return cache;
}

HttpServerCredentialCache::Digest HttpServerCredentialCache::DigestOf(const QString& user, const QString& password,
                                                                      const QString& stored) const {
    // Each part with its length first, so no two triples run together into the same bytes.
    QByteArray message;
    for (const QString& part : {user, password, stored}) {
        const QByteArray bytes = part.toUtf8();
        // "ab" then "c" gives "2:ab1:c", while "a" then "bc" gives "1:a2:bc". Lengths count UTF-8
        // bytes, not characters.
        message += QByteArray::number(bytes.size()) + ':' + bytes;
    }
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(message.constData()),
                       std::size_t(message.size()), m_key.data(), m_key.size());
    // The joined text holds the password in clear, so it is overwritten before the buffer is
    // released.
    sodium_memzero(message.data(), std::size_t(message.size()));
    return digest;
}

bool HttpServerCredentialCache::Holds(const QString& user, const QString& password, const QString& stored) const {
    const Digest digest = DigestOf(user, password, stored);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_verified.count(digest) != 0;
}

void HttpServerCredentialCache::Remember(const QString& user, const QString& password, const QString& stored) {
    const Digest digest = DigestOf(user, password, stored);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked before the insert, so the set never grows past kMaxEntries.
    if (m_verified.size() >= kMaxEntries) m_verified.clear();  // bounded; old entries only cost a hash again
    m_verified.insert(digest);
}
