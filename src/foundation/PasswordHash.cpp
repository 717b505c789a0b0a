/*
 * Creates and checks stored passwords with libsodium, and upgrades outdated rows at a successful
 * check. Verify sorts a stored text by its prefix into hash or clear text and reports whether it
 * matches and whether it should be replaced. VerifyUser acts on that report by writing a new hash.
 * Each path that calls into the hashing functions first makes sure the library is initialised.
 */
#include "foundation/PasswordHash.h"

#include "foundation/DbAccess.h"

#include <sodium.h>

namespace {

// Interactive limits: a login or an HTTP check waits well under a second.
const unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// The static runs sodium_init once, even with several threads arriving together; a failure is
// remembered for the life of the process.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// sodium_memcmp takes a single length for both buffers, so sizes are compared first; its time does
// not depend on where the bytes differ.
bool SameClearText(const QByteArray& stored, const QByteArray& typed) {
    return stored.size() == typed.size() && sodium_memcmp(stored.constData(), typed.constData(), size_t(stored.size())) == 0;
}

}  // namespace

QString PasswordHash::Hash(const QString& password) {
    if (!SodiumReady()) return QString();
    const QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // A random salt is drawn on each call, so hashing one password twice gives two different
    // texts; compare through Verify, not by equality.
    if (crypto_pwhash_str(out, clear.constData(), size_t(clear.size()), kOpsLimit, kMemLimit) != 0) return QString();
    return QString::fromLatin1(out);
}

bool PasswordHash::IsHash(const QString& stored) { return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX)); }

bool PasswordHash::IsValidHash(const QString& stored) {
    if (!IsHash(stored) || !SodiumReady()) return false;
    // -1: not a hash string libsodium can read at all.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != -1;
}

PasswordHash::Check PasswordHash::Verify(const QString& stored, const QString& password) {
    // An empty password is no password: '' would equal an empty row's ''.
    if (password.isEmpty() || stored.isEmpty()) return Check::Wrong;
    const QByteArray typed = password.toUtf8();
    if (!IsHash(stored))
        return SameClearText(stored.toUtf8(), typed) ? Check::RightNeedsRehash : Check::Wrong;
    if (!SodiumReady()) return Check::Wrong;
    const QByteArray hash = stored.toLatin1();
    // The salt and limits are read from the stored text itself, which is why a hash with older
    // settings still verifies before its limits are compared below.
    if (crypto_pwhash_str_verify(hash.constData(), typed.constData(), size_t(typed.size())) != 0) return Check::Wrong;
    return crypto_pwhash_str_needs_rehash(hash.constData(), kOpsLimit, kMemLimit) == 0 ? Check::Right
                                                                                       : Check::RightNeedsRehash;
}

bool PasswordHash::VerifyUser(int userId, const QString& stored, const QString& password) {
    const Check check = Verify(stored, password);
    if (check == Check::Wrong) return false;
    if (check == Check::RightNeedsRehash) {
        const QString hash = Hash(password);
        // A failed re-hash costs nothing but the upgrade; the login itself was right.
        if (!hash.isEmpty())
            ExecuteSQL(QStringLiteral("Update [UserList] Set UserPsw = ? where UserID = ?"), {hash, userId});
    }
    return true;
}
