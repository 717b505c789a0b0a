/*
 * Gives each HTTP test a running server and a client for its port, and builds the exact replies
 * the tests compare with. SetUp goes in order: database rows, web folder, services, server start,
 * then the client, which needs the port the started server reports. The server reads the language
 * through a callback, so a test may change it while the server runs.
 */
#pragma once
// The real server on an ephemeral loopback port, over the export fixture's database, with
// the program's own services except for a fixed clock (so Date lines compare byte for byte)
// and a language index the test sets.
#include "DeviceListExportFixture.h"
#include "HttpServerTestClient.h"
#include "foundation/global.h"
#include "shell/http/HttpServer.h"

#include <QtCore/QDir>
#include <atomic>
#include <memory>

// Sun, 06 Nov 1994 08:49:37 GMT
constexpr std::time_t kFixedHttpTime = 784111777;
inline const std::string kFixedHttpDate = "Sun, 06 Nov 1994 08:49:37 GMT";

class HttpServerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ids = InsertExportFixture();
        // Makes www and www/sub in one call; the copy below would fail without the folder, as
        // QFile::copy creates none.
        ASSERT_TRUE(QDir().mkpath(programDir.file("www/sub")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/www/index.html"),
                                programDir.file("www/index.html")));
        HttpServerServices services = HttpServerServices::ForProgram([this] { return language.load(); });
        services.now = [] { return kFixedHttpTime; };
        server = std::make_unique<HttpServer>(services);
        server->SetListenAddress("127.0.0.1");
        config.EnableServer = 1;
        // Port 0 lets the system pick a free port, so ListeningPort() must be asked after the
        // start.
        config.ListenPort = 0;
        config.HttpHomePath = programDir.file("www/");
        ASSERT_TRUE(server->Start(config));
        ASSERT_GT(server->ListeningPort(), 0);
        client = std::make_unique<HttpServerTestClient>(server->ListeningPort());
    }
    void TearDown() override {
        // The server goes first, while the database and the language its callback reads still
        // exist; reset() also copes with a SetUp that failed before creating it.
        server.reset();
        DbTest::TearDown();
    }

    static std::string NotFoundReply() {
        return "HTTP/1.1 404 OK\r\nDate: " + kFixedHttpDate +
               "\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection:  close\r\n\r\n";
    }
    static std::string UnauthorizedReply() {
        return "HTTP/1.1 401 Unauthorized\r\nPragma: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    }
    static std::string PlainOk(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nPragma: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    }
    static std::string ExportReply(const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nDate: " + kFixedHttpDate + "\r\nContent-Type: text/plain\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection:  close\r\n\r\n" + body.toStdString();
    }
    // Without a line end, find gives npos and the whole answer comes back, so an empty answer
    // stays empty.
    static std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

    ExportFixtureIds ids;
    std::atomic<int> language{1};
    WebServerConfig config;
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<HttpServerTestClient> client;
};
