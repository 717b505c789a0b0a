/*
 * Reads and writes the rows of UserList for the login dialogs and leaves password hashing to
 * PasswordHash. Callers take a fresh copy of the table from ReadAll, pick a row with FindByName
 * and hand it to CheckPassword. The functions that store a password hash it first, so a failed
 * hash leaves the table untouched.
 */
#include "shell/dialogs/LoginUserList.h"

#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbErrorReport.h"
#include "foundation/DbTransaction.h"
#include "foundation/PasswordHash.h"
#include "foundation/TextTable.h"

// ui-text-ids: 12383 12384
namespace {
constexpr int kPasswordNotStored = 12383;
constexpr int kUserRowGone = 12384;
}  // namespace

std::optional<std::vector<UserRow>> LoginUserList::ReadAll() {
    Recordset rs = OpenRecordset(QStringLiteral("SELECT * FROM [UserList] order by UserID asc"));
    // A table without rows gives an empty vector instead, so callers can tell "no users" from a
    // failed read.
    if (!rs.IsOpen()) return std::nullopt;
    std::vector<UserRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        UserRow row;
        row.userId = VariantToInt(rs.Field(QStringLiteral("UserID")));
        row.name = VariantToString(rs.Field(QStringLiteral("UserName")));
        row.storedPassword = VariantToString(rs.Field(QStringLiteral("UserPsw")));
        row.right = unsigned(VariantToInt(rs.Field(QStringLiteral("UserRight"))));
        row.level = VariantToInt(rs.Field(QStringLiteral("UserLevel")));
        // The two flags are read differently: a stored 2 counts as set for RememberPwd but not for
        // DefaultUser.
        row.rememberPassword = VariantToInt(rs.Field(QStringLiteral("RememberPwd"))) != 0;
        row.defaultUser = VariantToInt(rs.Field(QStringLiteral("DefaultUser"))) == 1;
        rows.push_back(row);
    }
    return rows;
}

// The result points into rows, so the caller must keep that vector alive and unchanged while using
// it.
const UserRow* LoginUserList::FindByName(const std::vector<UserRow>& rows, const QString& name) {
    for (const UserRow& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

bool LoginUserList::CheckPassword(const UserRow& row, const QString& typed) {
    return PasswordHash::VerifyUser(row.userId, row.storedPassword, typed);
}

int LoginUserList::InsertFirstUser(const QString& name, const QString& password) {
    const QString hash = PasswordHash::Hash(password);
    // An empty string means that no hash was made; stopping here keeps a user without a password
    // hash out of the table.
    if (hash.isEmpty()) {
        ReportDatabaseError(GetLangText(kPasswordNotStored));
        return -1;
    }
    const qint64 id = ExecuteInsert(
        QStringLiteral("insert into UserList(UserName,UserPsw,UserRight,RememberPwd,DefaultUser, UserLevel) "
                       "values(?,?,?,?,?,?)"),
        {name, hash, int(kAllRights), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")});
    // An id of 0 also becomes -1, since the registration dialog takes only negative values as
    // failure.
    return id > 0 ? int(id) : -1;
}

bool LoginUserList::SaveLoginChoice(int userId, bool rememberPassword) {
    // Both statements or neither: a half-done write could leave no default user at all.
    DbTransaction transaction(Database::Shared());
    if (!transaction.IsActive()) return false;
    // This clears the mark on all rows, so it must run first; after the next statement it would
    // wipe the mark just set.
    if (!ExecuteSQL(QStringLiteral("Update [UserList] set DefaultUser = '0'"))) return false;
    if (!ExecuteSQL(QStringLiteral("Update [userList] set RememberPwd = ?, DefaultUser = '1' where UserID = ?"),
                    {rememberPassword ? QStringLiteral("1") : QStringLiteral("0"), userId}))
        return false;
    return transaction.Commit();
}

bool LoginUserList::ChangePassword(int userId, const QString& newPassword) {
    // Every failure is told here, so the caller can rely on "false" having been reported.
    const QString hash = PasswordHash::Hash(newPassword);
    if (hash.isEmpty()) {
        ReportDatabaseError(GetLangText(kPasswordNotStored));
        return false;
    }
    int changed = 0;
    QString error;
    // The hash and RememberPwd change in one statement, so a remembered login cannot outlast the
    // password it was given for.
    if (!Database::Shared().Execute(QStringLiteral("Update [UserList] Set UserPsw = ?,RememberPwd = '0' where UserID = ?"),
                                    {hash, userId}, &error, nullptr, &changed)) {
        ReportDatabaseError(error);
        return false;
    }
    // An update that matches no row still succeeds as a statement; only the count shows that the
    // user is gone.
    if (changed != 1) {
        ReportDatabaseError(GetLangText(kUserRowGone));
        return false;
    }
    return true;
}
