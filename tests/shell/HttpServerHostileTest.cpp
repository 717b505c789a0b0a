// Hostile and heavy requests: each gets the interface's answer or a clean error, the
// database stays as it was, and the program folder's files never leave the machine.
#include "HttpServerFixture.h"

#include <QtCore/QElapsedTimer>
#include <regex>
#include <unistd.h>

namespace {

using Basic = HttpServerTestClient;

int UserCount() { return GetRecordCount(QStringLiteral("select * from UserList")); }

// Either the interface's own refusal or the server library's: a 4xx status line, or a
// connection closed without an answer.
bool IsCleanRefusal(const std::string& answer) {
    static const std::regex status4xx(R"(^HTTP/1\.[01] 4\d\d )");
    return answer.empty() || std::regex_search(answer, status4xx);
}

TEST_F(HttpServerTest, BrokenCredentialsAreRefused) {
    const std::string longBase64(20000, 'A');
    const std::string decodesTooLong = Base64Encode(std::string(100, 'u').append(":").append(100, 'p'));
    const std::string headers[] = {
        "Authorization: Basic\r\n",
        "Authorization: \r\n",
        "Authorization: Basic !!!!****\r\n",
        "Authorization: Bearer " + Base64Encode("admin:admin-pass").substr(1) + "\r\n",
        "Authorization: Basic " + longBase64 + "\r\n",
        "Authorization: Basic " + decodesTooLong + "\r\n",
        "Authorization: Basic " + Base64Encode(std::string("admin\0:admin-pass", 17)) + "\r\n",
        // The right password with more after a zero byte is not the right password.
        "Authorization: Basic " + Base64Encode(std::string("admin:admin-pass\0junk", 21)) + "\r\n",
    };
    const int users = UserCount();
    for (const std::string& header : headers) {
        const std::string answer = client->Get("/vb.htm?paratest=authority", header);
        // A header too long for the server library is refused by it; everything else by the check.
        if (header.size() < 8000) EXPECT_EQ(answer, UnauthorizedReply()) << header.substr(0, 60);
        else EXPECT_TRUE(IsCleanRefusal(answer)) << StatusLine(answer);
        const std::string exported = client->Get("/vb.htm?cmd=get&device=all&username=admin", header);
        EXPECT_EQ(exported.find("<node"), std::string::npos);
    }
    EXPECT_EQ(UserCount(), users);
    // The server is still fine afterwards.
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", Basic::BasicHeader("admin", "admin-pass")),
              PlainOk("OK authority=255\r\n"));
}

TEST_F(HttpServerTest, SixtyCredentialHeadersCostOneCheckAndGetOneAnswer) {
    std::string wrong, right;
    for (int i = 0; i < 60; ++i) wrong += Basic::BasicHeader("admin", "wrong-" + std::to_string(i));
    right = Basic::BasicHeader("admin", "admin-pass") + wrong;
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", wrong), UnauthorizedReply());
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", right), PlainOk("OK authority=255\r\n"));
    // The export takes the first header's holder too.
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=admin", wrong), UnauthorizedReply());
}

TEST_F(HttpServerTest, SqlInUserNamesStaysText) {
    const int users = UserCount();
    // Blanks travel as %20; the handler takes the name as it stands, escapes included.
    for (const std::string name : {"admin'--", "x';delete%20from%20UserList;--", "\"%20OR%20\"\"=\"", "admin%27--"}) {
        EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=" + name, Basic::BasicHeader(name, "admin-pass")),
                  UnauthorizedReply())
            << name;
        EXPECT_EQ(client->Get("/vb.htm?paratest=authority", Basic::BasicHeader(name, "admin-pass")),
                  UnauthorizedReply());
    }
    EXPECT_EQ(UserCount(), users);
}

TEST_F(HttpServerTest, LongQueriesGetACleanAnswer) {
    const std::string padding(10 * 1024, 'q');
    EXPECT_EQ(StatusLine(client->Get("/vb.htm?" + padding)), "HTTP/1.1 404 Not Found");
    // With the credentials too the request outgrows what the server library reads.
    EXPECT_TRUE(IsCleanRefusal(
        client->Get("/vb.htm?cmd=get&device=all&username=" + padding, Basic::BasicHeader(padding, "x"))));
    EXPECT_EQ(client->Get("/vb.htm?cmd=get&device=all&username=" + padding), UnauthorizedReply());
    // Beyond what the server library reads of a request: refused by it, and it goes on serving.
    const std::string huge(100 * 1024, 'q');
    const std::string answer = client->Get("/vb.htm?" + huge);
    EXPECT_TRUE(IsCleanRefusal(answer)) << StatusLine(answer);
    EXPECT_EQ(client->Get("/vb.htm"), NotFoundReply());
}

TEST_F(HttpServerTest, FiveHundredConcurrentConnectionsAllGetTheirAnswer) {
    language = 0;
    // All 500 open at once, each with its request sent; the answers are read afterwards.
    const std::string request = "GET /vb.htm?getweblanguage HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<int> sockets;
    for (int i = 0; i < 500; ++i) {
        const int fd = client->Open();
        ASSERT_GE(fd, 0) << i;
        sockets.push_back(fd);
        EXPECT_TRUE(HttpServerTestClient::SendAll(fd, request));
    }
    int exact = 0;
    for (int fd : sockets) {
        exact += HttpServerTestClient::ReadToEnd(fd) == PlainOk("OK getweblanguage=4-2\r\n");
        close(fd);
    }
    EXPECT_EQ(exact, 500);
}

// Clients that connect and send nothing, or send their request a few bytes at a time, hold no
// server thread: a correct client is answered at once beside a thousand of them, and the silent
// ones are closed once the wait for their request is over.
TEST_F(HttpServerTest, SilentAndSlowClientsHoldNoServerThread) {
    language = 0;
    std::vector<int> silent;
    for (int i = 0; i < 1000; ++i) {
        const int fd = client->Open();
        ASSERT_GE(fd, 0) << i;
        silent.push_back(fd);
    }
    const int slow = client->Open();
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(HttpServerTestClient::SendAll(slow, "GET /vb.htm?getweb"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->Get("/vb.htm?getweblanguage"), PlainOk("OK getweblanguage=4-2\r\n"));
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_TRUE(HttpServerTestClient::SendAll(slow, "language HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(HttpServerTestClient::ReadToEnd(slow), PlainOk("OK getweblanguage=4-2\r\n"));
    close(slow);
    // Each silent one ends without an answer (the read sees the close, not a time-out of ours).
    int closed = 0;
    for (int fd : silent) {
        closed += HttpServerTestClient::ReadToEnd(fd).empty();
        close(fd);
    }
    EXPECT_EQ(closed, 1000);
    EXPECT_LT(timer.elapsed(), 8000);
}

TEST_F(HttpServerTest, ProgramFolderFilesAreNeverServed) {
    ASSERT_TRUE(QFile::exists(programDir.file("SysConfig.mdb")));
    QFile registry(programDir.file("Registry.ini"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write("[secret]\nvalue=do-not-serve\n");
    registry.close();
    for (const char* target : {"/SysConfig.mdb", "/../SysConfig.mdb", "/%2e%2e/SysConfig.mdb", "/www/../SysConfig.mdb",
                               "/sub/../../SysConfig.mdb", "/..%2fSysConfig.mdb", "/../Registry.ini",
                               "/%2E%2E/%2E%2E/Registry.ini", "//SysConfig.mdb"}) {
        const std::string answer = client->Get(target);
        EXPECT_EQ(answer.find("SQLite format"), std::string::npos) << target;
        EXPECT_EQ(answer.find("do-not-serve"), std::string::npos) << target;
        EXPECT_NE(StatusLine(answer).rfind("HTTP/1.1 200", 0), 0u) << target;
    }
}

// Links in the home folder are followed only as far as the folder reaches: a file is served when
// its real path lies inside, whatever the road to it; the library's password files change
// nothing that is served.
TEST_F(HttpServerTest, OnlyFilesWhoseRealPathLiesInTheHomeFolderAreServed) {
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QString www = programDir.file("www/");
    ASSERT_TRUE(writeFile(www + "sub/page.txt", "page"));
    ASSERT_TRUE(writeFile(www + "sub/.htpasswd", "admin:mydomain.com:0123456789abcdef0123456789abcdef\n"));
    ASSERT_TRUE(writeFile(programDir.file("Registry.ini"), "[secret]\nvalue=do-not-serve\n"));
    ASSERT_TRUE(QDir().mkpath(programDir.file("outside")) && QDir().mkpath(www + "away"));
    ASSERT_TRUE(writeFile(programDir.file("outside/secret.txt"), "do-not-serve"));
    const struct {
        const char* link;
        QString target;
    } links[] = {
        {"db", "../SysConfig.mdb"},
        {"etc", "/etc"},
        {"outside", programDir.file("outside")},
        {"sub/up", "../.."},
        {"away/index.html", "../../Registry.ini"},
        {"alias.html", "index.html"},
        {"sublink", "sub"},
        {"absolute.txt", www + "sub/page.txt"},
    };
    for (const auto& link : links)
        ASSERT_TRUE(QFile::link(link.target, www + link.link)) << link.link;

    const std::string index = client->Get("/index.html");
    ASSERT_EQ(StatusLine(index), "HTTP/1.1 200 OK");
    const std::string indexBody = index.substr(index.find("\r\n\r\n") + 4);
    const struct {
        const char* request;
        std::string body;  // empty: 404
    } cases[] = {
        {"GET /db", ""},
        {"HEAD /db", ""},
        {"GET /etc/passwd", ""},
        {"GET /etc/", ""},
        {"GET /outside/secret.txt", ""},
        {"GET /outside/", ""},
        {"GET /sub/up/Registry.ini", ""},
        {"GET /sub/up/SysConfig.mdb", ""},
        {"GET /away/", ""},
        {"GET /away/index.html", ""},
        {"GET /sub/.htpasswd", ""},
        {"GET /alias.html", indexBody},
        {"GET /sublink/page.txt", "page"},
        {"GET /absolute.txt", "page"},
        {"GET /sub/up/www/sub/page.txt", "page"},  // out and back in: the real path is inside
        {"GET /sub/page.txt", "page"},             // beside a password file, served all the same
    };
    for (const auto& c : cases) {
        const std::string answer = client->Exchange(std::string(c.request) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string body = answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4));
        if (c.body.empty()) {
            EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found") << c.request;
            for (const char* secret : {"do-not-serve", "SQLite format", "root:", "mydomain"})
                EXPECT_EQ(answer.find(secret), std::string::npos) << c.request << ": " << secret;
        } else {
            EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << c.request;
            EXPECT_EQ(body, c.body) << c.request;
        }
    }
}

TEST_F(HttpServerTest, ServesItsOwnFolderWithoutListings) {
    const std::string index = client->Get("/");
    EXPECT_EQ(StatusLine(index), "HTTP/1.1 200 OK");
    EXPECT_NE(index.find("Vantrel surveillance client"), std::string::npos);
    QFile file(programDir.file("www/sub/page.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("page");
    file.close();
    const std::string listing = client->Get("/sub/");
    EXPECT_NE(StatusLine(listing).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(listing.find("page.txt"), std::string::npos);
}

TEST_F(HttpServerTest, AHomeFolderHoldingTheProgramFolderIsReplacedByTheWebFolder) {
    EXPECT_EQ(HttpServer::DocumentRootFor(programDir.path()), programDir.file("www/"));
    EXPECT_EQ(HttpServer::DocumentRootFor(programDir.file("www/..")), programDir.file("www/"));
    EXPECT_EQ(HttpServer::DocumentRootFor("/"), programDir.file("www/"));
    EXPECT_EQ(HttpServer::DocumentRootFor(QString()), programDir.file("www/"));
    EXPECT_EQ(HttpServer::DocumentRootFor(programDir.file("www/sub/")), programDir.file("www/sub/"));

    HttpServer atProgramFolder(HttpServerServices::ForProgram([] { return 0; }));
    atProgramFolder.SetListenAddress("127.0.0.1");
    WebServerConfig unsafe = config;
    unsafe.HttpHomePath = programDir.path();
    ASSERT_TRUE(atProgramFolder.Start(unsafe));
    const HttpServerTestClient other(atProgramFolder.ListeningPort());
    EXPECT_NE(StatusLine(other.Get("/SysConfig.mdb")).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(StatusLine(other.Get("/index.html")), "HTTP/1.1 200 OK");
}

}  // namespace
