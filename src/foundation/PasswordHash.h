#pragma once
// How UserList.UserPsw keeps a password: a salted Argon2id hash (libsodium's text form,
// "$argon2id$..."), never the password. Rows written before hashing still hold the
// password itself; such a row is accepted once at the desktop login and re-hashed on the spot.
// No check accepts an empty password, and an empty stored text matches nothing.
#include <QtCore/QString>

class PasswordHash {
public:
    enum class Check { Wrong, Right, RightNeedsRehash };

    // The text to store for a password; empty only when hashing failed (out of memory).
    static QString Hash(const QString& password);

    // True when the stored text is a hash rather than a clear-text password.
    static bool IsHash(const QString& stored);
    // True when the stored text is a whole hash of ours, one a right password can match.
    static bool IsValidHash(const QString& stored);

    // Compares a typed password with a stored text (hash or clear text, case-sensitive). An
    // empty password, or an empty stored text, is always wrong.
    static Check Verify(const QString& stored, const QString& password);

    // The login, exit and HTTP checks: verifies the typed password against the user's
    // stored text and, when it is right but clear text or hashed with older settings,
    // stores a fresh hash in that UserList row.
    static bool VerifyUser(int userId, const QString& stored, const QString& password);
};
