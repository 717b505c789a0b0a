#include "shell/HttpServerUserCheck.h"

#include "foundation/DbAccess.h"
#include "foundation/PasswordHash.h"
#include "platform/CodePage.h"
#include "shell/HttpServerCredentialCache.h"

std::optional<int> HttpServerUserCheck::UserRight(const std::string& user, const std::string& password) {
    const QString wideUser = AnsiToWide(user);
    const QString widePassword = AnsiToWide(password);
    // No outside text goes into the statement: rows are matched here, by name first, so
    // only rows of that name pay for a hash check.
    Recordset rows = OpenRecordset(QStringLiteral("SELECT * FROM [UserList] order by UserID asc"));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        if (VariantToString(rows.Field(QStringLiteral("UserName"))) != wideUser) continue;
        const int userId = VariantToInt(rows.Field(QStringLiteral("UserID")));
        const QString stored = VariantToString(rows.Field(QStringLiteral("UserPsw")));
        HttpServerCredentialCache& verified = HttpServerCredentialCache::Shared();
        if (verified.Holds(wideUser, widePassword, stored) || PasswordHash::VerifyUser(userId, stored, widePassword)) {
            verified.Remember(wideUser, widePassword, stored);
            return VariantToInt(rows.Field(QStringLiteral("UserRight")));
        }
    }
    return std::nullopt;
}
