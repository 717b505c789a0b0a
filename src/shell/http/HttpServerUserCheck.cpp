#include "shell/http/HttpServerUserCheck.h"

#include "foundation/DbAccess.h"
#include "foundation/PasswordHash.h"
#include "platform/CodePage.h"
#include "shell/http/HttpServerCredentialCache.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <sodium.h>
#include <vector>

namespace {

constexpr int kNoUserId = -1;  // no UserList row has it

struct UserRow {
    int userId = 0;
    QString stored;
    int right = 0;
};

std::mutex& VerifierLock() {
    static std::mutex lock;
    return lock;
}

HttpServerUserCheck::Verifier& VerifierSlot() {
    static HttpServerUserCheck::Verifier verifier = &PasswordHash::VerifyUser;
    return verifier;
}

HttpServerUserCheck::Verifier CurrentVerifier() {
    std::lock_guard<std::mutex> guard(VerifierLock());
    return VerifierSlot();
}

// The rows of that name in UserID order. No outside text goes into the statement: rows are
// matched here, by name, so only rows of that name pay for a hash check.
std::vector<UserRow> RowsNamed(const QString& user) {
    std::vector<UserRow> rows;
    Recordset all = OpenRecordset(QStringLiteral("SELECT * FROM [UserList] order by UserID asc"));
    for (; !all.IsEOF(); all.MoveNext()) {
        if (VariantToString(all.Field(QStringLiteral("UserName"))) != user) continue;
        rows.push_back({VariantToInt(all.Field(QStringLiteral("UserID"))),
                        VariantToString(all.Field(QStringLiteral("UserPsw"))),
                        VariantToInt(all.Field(QStringLiteral("UserRight")))});
    }
    return rows;
}

// What an unknown name is checked against, so its answer takes a hash like a known name's:
// the hash of a random text nobody knows, made once.
const QString& UnknownUserStored() {
    static const QString stored = PasswordHash::Hash(QString::fromLatin1(QByteArray::number(qint64(randombytes_random())) +
                                                                         QByteArray::number(qint64(randombytes_random()))));
    return stored;
}

// Holds a client's one check and one of the hash slots, and gives both back however the check ends.
class CheckClaim {
public:
    CheckClaim(HttpServerCredentialCache& cache, const QString& client) : m_cache(cache), m_client(client) {}
    ~CheckClaim() {
        if (m_slot) m_cache.ReleaseHashSlot();
        if (m_clientHeld) m_cache.ReleaseCheck(m_client);
    }
    // The address first, so what it failed before cannot change while this check looks at it.
    bool TakeClient() {
        if (!m_clientHeld) m_clientHeld = m_cache.ClaimCheck(m_client);
        return m_clientHeld;
    }
    bool TakeSlot(bool clientFailedLately) {
        if (!m_slot) m_slot = m_cache.ClaimHashSlot(clientFailedLately);
        return m_slot;
    }

private:
    HttpServerCredentialCache& m_cache;
    QString m_client;
    bool m_clientHeld = false;
    bool m_slot = false;
};

// Busy, to be asked again after the wait (whole seconds, at least one); the address is told
// when, so asking sooner marks it.
HttpUserCheckResult BusyFor(HttpServerCredentialCache& memory, const QString& client,
                            HttpServerCredentialCache::Clock::duration wait) {
    const auto seconds = std::max<std::chrono::seconds::rep>(1, std::chrono::ceil<std::chrono::seconds>(wait).count());
    memory.RememberBusyAnswer(client, HttpServerCredentialCache::Clock::now(), std::chrono::seconds(seconds));
    return {std::nullopt, true, int(seconds)};
}

}  // namespace

void HttpServerUserCheck::SetVerifier(Verifier verifier) {
    std::lock_guard<std::mutex> guard(VerifierLock());
    VerifierSlot() = verifier ? std::move(verifier) : Verifier(&PasswordHash::VerifyUser);
}

HttpUserCheckResult HttpServerUserCheck::Check(HttpServerCredentialCache& memory, const std::string& user,
                                               const std::string& password, const std::string& client) {
    using Clock = HttpServerCredentialCache::Clock;
    const QString wideUser = AnsiToWide(user);
    const QString widePassword = AnsiToWide(password);
    const QString wideClient = QString::fromStdString(client);
    CheckClaim claim(memory, wideClient);
    std::vector<UserRow> rows = RowsNamed(wideUser);
    const bool known = !rows.empty();
    if (!known) rows.push_back({kNoUserId, UnknownUserStored(), 0});
    bool failed = false;
    for (const UserRow& row : rows) {
        if (known && memory.Holds(wideUser, widePassword, row.stored)) return {row.right, false};
        if (memory.HoldsFailure(wideUser, widePassword, row.stored, Clock::now())) continue;
        if (!claim.TakeClient()) return BusyFor(memory, wideClient, Clock::duration::zero());
        const HttpServerCredentialCache::ClientStanding standing = memory.StandingOf(wideClient, Clock::now());
        if (standing.wait > Clock::duration::zero()) return BusyFor(memory, wideClient, standing.wait);
        if (!claim.TakeSlot(standing.failedLately)) return BusyFor(memory, wideClient, Clock::duration::zero());
        // Only a hash of ours is checked here: a clear-text row (converted at its next desktop
        // login) or an empty one costs the hash an unknown name costs, and opens nothing.
        const bool hashed = PasswordHash::IsValidHash(row.stored);
        const bool right = CurrentVerifier()(hashed ? row.userId : kNoUserId, hashed ? row.stored : UnknownUserStored(),
                                             widePassword) &&
                           known && hashed;
        if (right) {
            memory.Remember(wideUser, widePassword, row.stored);
            memory.ForgetClientFailures(wideClient);
            return {row.right, false};
        }
        memory.RememberFailure(wideUser, widePassword, row.stored, Clock::now());
        failed = true;
    }
    // One failure per check, however many rows of that name it tried.
    if (failed) memory.RememberClientFailure(wideClient, Clock::now());
    return {};
}
