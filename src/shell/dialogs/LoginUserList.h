#pragma once
// The operators of table UserList as the login, registration, password-change and exit
// dialogs use them. Names are compared exactly (case-sensitive) and the first row in
// UserID order that bears a name decides. UserPsw holds a salted hash, never the password.
#include <QtCore/QString>
#include <optional>
#include <vector>

struct UserRow {
    int userId = -1;
    QString name;
    QString storedPassword;  // the hash (or, in an old row, the clear text)
    unsigned right = 0;
    int level = 0;
    bool rememberPassword = false;
    bool defaultUser = false;
};

class LoginUserList {
public:
    // Rights of the first user: every bit of 0 to 14.
    static constexpr unsigned kAllRights = 0x7FFF;

    // All rows in UserID order. nullopt when the table could not be read (already reported).
    static std::optional<std::vector<UserRow>> ReadAll();

    // The first row bearing exactly this name, or nullptr.
    static const UserRow* FindByName(const std::vector<UserRow>& rows, const QString& name);

    // Whether the typed password is the row's; an old clear-text row is re-hashed on success.
    static bool CheckPassword(const UserRow& row, const QString& typed);

    // Inserts the first user with every right, level 1, preselected. Returns the new UserID,
    // or -1 when nothing was written.
    static int InsertFirstUser(const QString& name, const QString& password);

    // After a login: this user becomes the only default user and keeps the remember choice.
    static bool SaveLoginChoice(int userId, bool rememberPassword);

    // Stores a new password and forgets the remembered login.
    static bool ChangePassword(int userId, const QString& newPassword);
};
