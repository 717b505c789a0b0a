// Each answer of "/vb.htm" byte for byte, through a real client and the real server.
#include "HttpServerFixture.h"

namespace {

using Basic = HttpServerTestClient;

TEST_F(HttpServerTest, UserCheckAnswers) {
    struct Case {
        const char* what;
        std::string headers;
        std::string answer;
    };
    // The name with OR '1'='1 would match rows if it were pasted into the SQL text, so its refusal
    // shows that names are compared as values. The real name with quotes shows the same from the
    // other side: it must be found. Two rows differ from the right credentials in letter case
    // alone.
    const Case cases[] = {
        {"right password", Basic::BasicHeader("admin", "admin-pass"), PlainOk("OK authority=255\r\n")},
        {"other user", Basic::BasicHeader("guard", "guard-pass"), PlainOk("OK authority=7\r\n")},
        {"wrong password", Basic::BasicHeader("admin", "admin-Pass"), UnauthorizedReply()},
        {"name in other case", Basic::BasicHeader("Admin", "admin-pass"), UnauthorizedReply()},
        {"unknown user", Basic::BasicHeader("x' OR '1'='1", "admin-pass"), UnauthorizedReply()},
        {"name with quotes", Basic::BasicHeader("O'Brien\" OR 1=1 --", "quote-pass"), PlainOk("OK authority=9\r\n")},
        {"only the first of two headers counts",
         Basic::BasicHeader("guard", "wrong") + Basic::BasicHeader("guard", "guard-pass"), UnauthorizedReply()},
        {"a later right header changes nothing",
         Basic::BasicHeader("guard", "guard-pass") + Basic::BasicHeader("admin", "admin-pass"),
         PlainOk("OK authority=7\r\n")},
        {"no credentials at all", "", UnauthorizedReply()},
        {"credentials without a colon", "Authorization: Basic " + Base64Encode("adminadmin-pass") + "\r\n",
         UnauthorizedReply()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client->Get("/vb.htm?paratest=authority", c.headers), c.answer) << c.what;
}

// Rows that hold no password hash of ours (an empty password, an old clear-text one, a damaged
// hash) open nothing over HTTP, the device list with its passwords least of all; the clear-text
// row is left as it is, for its next desktop login to convert. Each pair fails once (five
// failures, within what one address may fail without waiting).
TEST_F(HttpServerTest, RowsWithoutAHashOfOursOpenNothing) {
    // Stores the text as given, without hashing it; the result serves below as the row's UserID.
    const auto insertRow = [](const char* name, const char* stored) {
        return InsertFixtureRow("insert into UserList (UserName, UserPsw, UserRight, UserLevel) values (?,?,?,?)",
                                {name, stored, 255, 1});
    };
    insertRow("empty", "");
    const int plain = insertRow("plain", "plain-pass");
    insertRow("broken", "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$junk");
    // The last pair uses a user whose own password works elsewhere, to show that an empty password
    // does not open that row either.
    const std::pair<std::string, std::string> pairs[] = {
        {"empty", ""}, {"empty", "x"}, {"plain", "plain-pass"}, {"broken", ""}, {"admin", ""}};
    for (const auto& [user, password] : pairs) {
        const std::string header = Basic::BasicHeader(user, password);
        EXPECT_EQ(client->Get("/vb.htm?paratest=authority", header), UnauthorizedReply()) << user << "/" << password;
        // The query names the same user as the credentials, so a refusal cannot come from a
        // mismatch of names.
        EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=" + user, header), UnauthorizedReply())
            << user << "/" << password;
    }
    // Read back after the tries, because a check that converted the clear-text password would have
    // changed this column.
    Recordset row = OpenRecordset(QStringLiteral("select UserPsw from UserList where UserID = ?"), {plain});
    EXPECT_EQ(VariantToString(row.Field(QStringLiteral("UserPsw"))), QStringLiteral("plain-pass"));
}

TEST_F(HttpServerTest, ARememberedCheckEndsWithAPasswordChange) {
    const std::string header = Basic::BasicHeader("guard", "guard-pass");
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", header), PlainOk("OK authority=7\r\n"));
    // Asked again with the same header, so that a remembered result can answer before the password
    // changes.
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", header), PlainOk("OK authority=7\r\n"));
    // Writes straight to the table without telling the server, which has to notice the new hash by
    // itself. If it went on trusting the remembered check, the old password would still open the
    // page.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("update UserList set UserPsw = ? where UserID = ?"),
                           {CachedHash("new-pass"), ids.guard}));
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", header), UnauthorizedReply());
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", Basic::BasicHeader("guard", "new-pass")),
              PlainOk("OK authority=7\r\n"));
}

TEST_F(HttpServerTest, LanguageAnswerFollowsTheUiLanguage) {
    // Set while the server runs, so the answer has to follow the value at the time of the request,
    // not the one at the start. Values 1 and 14 share an answer; 0 has its own.
    language = 0;
    EXPECT_EQ(client->Get("/vb.htm?getweblanguage"), PlainOk("OK getweblanguage=4-2\r\n"));
    language = 1;
    EXPECT_EQ(client->Get("/vb.htm?getweblanguage"), PlainOk("OK getweblanguage=9-1\r\n"));
    language = 14;
    EXPECT_EQ(client->Get("/vb.htm?getweblanguage"), PlainOk("OK getweblanguage=9-1\r\n"));
}

TEST_F(HttpServerTest, NoQueryGetsTheNotFoundReply) {
    EXPECT_EQ(client->Get("/vb.htm"), NotFoundReply());
}

TEST_F(HttpServerTest, QueriesAreComparedExactly) {
    // Each target strays from a known one by an added character, an added parameter, letter case
    // in the query or the path, or another word. Valid credentials go along, so that a refused
    // login cannot be the reason for the result.
    for (const char* target : {"/vb.htm?getweblanguage1", "/vb.htm?paratest=authority&x", "/vb.htm?GETWEBLANGUAGE",
                               "/VB.htm?getweblanguage", "/vb.htm?other"}) {
        const std::string answer = client->Get(target, Basic::BasicHeader("admin", "admin-pass"));
        // Left to the server library, which has no such file.
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found") << target;
        // Looks through the whole reply, since the page's plain answers begin their body with "OK
        // ".
        EXPECT_EQ(answer.find("OK "), std::string::npos) << target;
    }
}

TEST_F(HttpServerTest, ExportNeedsTheNamedUsersCredentials) {
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=admin"), UnauthorizedReply());
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=admin", Basic::BasicHeader("admin", "nope")),
              UnauthorizedReply());
    // Another user's valid credentials do not open this user's list.
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=admin", Basic::BasicHeader("guard", "guard-pass")),
              UnauthorizedReply());
    // Query and credentials agree on the name here, so agreement alone must not open a list.
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=stranger", Basic::BasicHeader("stranger", "x")),
              UnauthorizedReply());
}

TEST_F(HttpServerTest, ExportAnswersWithTheGoldenText) {
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=admin", Basic::BasicHeader("admin", "admin-pass")),
              ExportReply(ReadGolden("export_admin.txt")));
    // The prefix anywhere in the query; the name runs to the end of it.
    EXPECT_EQ(client->Get("/vb.htm?x=1&cmd=get&device=all&username=guard", Basic::BasicHeader("guard", "guard-pass")),
              ExportReply(ReadGolden("export_guard.txt")));
    // A user with nothing to show gets an empty body.
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=night", Basic::BasicHeader("night", "night-pass")),
              ExportReply(QByteArray()));
}

TEST_F(HttpServerTest, StartTwiceKeepsTheFirstServerAndStopTwiceIsHarmless) {
    // Kept to compare with after the second Start, which returns true for a running server but
    // must not apply the new settings.
    const int port = server->ListeningPort();
    WebServerConfig other = config;
    other.ListenPort = 1;  // would fail if it were applied
    EXPECT_TRUE(server->Start(other));
    EXPECT_EQ(server->ListeningPort(), port);
    server->Stop();
    EXPECT_FALSE(server->IsRunning());
    server->Stop();
    // The client still aims at the old port, and an exchange that gets no connection gives an
    // empty string.
    EXPECT_EQ(client->Get("/vb.htm"), "");  // nobody listens any more
}

TEST_F(HttpServerTest, BusyPortFailsCleanlyAndALaterStartWorks) {
    HttpServer second(HttpServerServices::ForProgram([] { return 0; }));
    second.SetListenAddress("127.0.0.1");
    WebServerConfig busy = config;
    // Takes the port the first server really listens on, so the clash is certain.
    busy.ListenPort = server->ListeningPort();
    EXPECT_FALSE(second.Start(busy));
    EXPECT_FALSE(second.IsRunning());
    // The same object is started again, so the failed attempt must leave nothing behind that
    // blocks it. The first server is still listening, hence the ports must differ.
    EXPECT_TRUE(second.Start(config));
    EXPECT_NE(second.ListeningPort(), server->ListeningPort());
}

TEST_F(HttpServerTest, SettingsRoundTripThroughTheRow) {
    WebServerConfig seeded;
    seeded.Load();
    EXPECT_EQ(seeded.EnableServer, 0);
    EXPECT_EQ(seeded.ListenPort, 80);
    EXPECT_EQ(seeded.HttpHomePath, programDir.file("www/"));
    // A copy of the seeded settings, so the comparison at the end also covers the fields not
    // edited here.
    WebServerConfig edited = seeded;
    edited.EnableServer = 1;
    edited.ListenPort = 8081;
    edited.HttpHomePath = QStringLiteral("/srv/o'web/");  // quotes stay text
    ASSERT_TRUE(edited.Save());
    // A fresh object, so the edited values can only have come from the table.
    WebServerConfig loaded;
    loaded.Load();
    EXPECT_EQ(loaded, edited);
}

TEST_F(HttpServerTest, SettingsRowsLastOneWins) {
    // Adds a row beside the seeded one; Load must take all four values from the newer row.
    ExecuteSQL(QStringLiteral("insert into HTTPSERVER (EnableServer, HttpSvrIP, ListenPort, HttpHomePath) "
                              "values (?,?,?,?)"),
               {1, "127.0.0.1", 8088, "/srv/www/"});
    WebServerConfig loaded;
    loaded.Load();
    EXPECT_EQ(loaded.EnableServer, 1);
    EXPECT_EQ(loaded.HttpSvrIP, "127.0.0.1");
    EXPECT_EQ(loaded.ListenPort, 8088);
    EXPECT_EQ(loaded.HttpHomePath, "/srv/www/");
    ExecuteSQL(QStringLiteral("delete from HTTPSERVER"));
    // Starts from loaded values instead of defaults: with the table empty, Load must leave the
    // fields as they are, and a reset to defaults would show in the comparison.
    WebServerConfig untouched = loaded;
    untouched.Load();
    EXPECT_EQ(untouched, loaded);
}

}  // namespace
