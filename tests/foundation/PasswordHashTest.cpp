/*
 * Tests password checking in two layers: Hash, IsHash and Verify work on strings, while VerifyUser
 * also writes to the UserList table. Verify tells a match on a hash from a match on a clear-text
 * row, and VerifyUser acts on that difference by replacing the clear text with a hash at the first
 * correct password.
 */
#include "DbTestFixture.h"
#include "foundation/DbAccess.h"
#include "foundation/PasswordHash.h"

TEST(PasswordHashTest, HashesAreSaltedAndVerifyExactly) {
    const QString hash = PasswordHash::Hash(QStringLiteral("Secret1"));
    ASSERT_TRUE(PasswordHash::IsHash(hash));
    EXPECT_NE(hash, PasswordHash::Hash(QStringLiteral("Secret1"))) << "each hash has its own salt";
    EXPECT_FALSE(hash.contains(QStringLiteral("Secret1")));
    const struct {
        const char* typed;
        PasswordHash::Check expected;
    } cases[] = {
        {"Secret1", PasswordHash::Check::Right},
        {"secret1", PasswordHash::Check::Wrong},
        {"Secret", PasswordHash::Check::Wrong},
        {"", PasswordHash::Check::Wrong},
    };
    for (const auto& c : cases) EXPECT_EQ(PasswordHash::Verify(hash, QString::fromLatin1(c.typed)), c.expected) << c.typed;
}

TEST(PasswordHashTest, ClearTextRowsAreAcceptedOnlyWhenExact) {
    EXPECT_EQ(PasswordHash::Verify(QStringLiteral("abc"), QStringLiteral("abc")), PasswordHash::Check::RightNeedsRehash);
    EXPECT_EQ(PasswordHash::Verify(QStringLiteral("abc"), QStringLiteral("ABC")), PasswordHash::Check::Wrong);
    EXPECT_EQ(PasswordHash::Verify(QStringLiteral("abc"), QStringLiteral("abcd")), PasswordHash::Check::Wrong);
    // Comparing the two texts would give a match here, so text with the hash prefix must not fall
    // through to the clear-text rule.
    EXPECT_EQ(PasswordHash::Verify(QStringLiteral("$argon2id$broken"), QStringLiteral("$argon2id$broken")),
              PasswordHash::Check::Wrong) << "a damaged hash never matches its own text";
}

TEST_F(DbTest, VerifyUserReHashesAClearTextRow) {
    // The quotes, semicolon and SQL words would break a statement joined from text, both in this
    // insert and in the update that stores the hash.
    const QString hostile = QStringLiteral("p'w\"; drop table UserList; --");
    const qint64 id = ExecuteInsert(
        QStringLiteral("insert into UserList(UserName,UserPsw,UserRight,RememberPwd,DefaultUser, UserLevel) values(?,?,?,?,?,?)"),
        {QStringLiteral("admin"), hostile, 32767, 0, 1, 1});
    ASSERT_GT(id, 0);
    // Reads the row anew on each call, so the checks see what VerifyUser wrote.
    auto stored = [&] { return GetFieldWhere(QStringLiteral("UserList"), QStringLiteral("UserPsw"), QStringLiteral("UserID"), int(id)); };

    EXPECT_FALSE(PasswordHash::VerifyUser(int(id), stored(), QStringLiteral("wrong")));
    EXPECT_EQ(stored(), hostile) << "a wrong password changes nothing";

    EXPECT_TRUE(PasswordHash::VerifyUser(int(id), stored(), hostile));
    const QString hash = stored();
    EXPECT_TRUE(PasswordHash::IsHash(hash));
    EXPECT_EQ(PasswordHash::Verify(hash, hostile), PasswordHash::Check::Right);

    EXPECT_TRUE(PasswordHash::VerifyUser(int(id), hash, hostile));
    // Each hash has a new salt, so even a needless rehash of the same password would change the
    // text; equality shows the hash was kept.
    EXPECT_EQ(stored(), hash) << "a current hash is kept as it is";
    EXPECT_TRUE(errors.isEmpty());
}
