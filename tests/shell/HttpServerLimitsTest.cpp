// What the HTTP interface will not do, whatever the home folder holds and however many clients
// come: run a file, take every descriptor of the process, or stop answering for good.
#include "HttpServerFixture.h"
#include "common/WaitFor.h"

#include <QtCore/QDir>
#include <algorithm>
#include <map>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Basic = HttpServerTestClient;

int OpenDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

// The soft descriptor limit of the process, put back at the end of the test.
class DescriptorLimit {
public:
    DescriptorLimit() { getrlimit(RLIMIT_NOFILE, &m_saved); }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool Set(rlim_t soft) const {
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        return setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    bool Restore() const { return setrlimit(RLIMIT_NOFILE, &m_saved) == 0; }

private:
    rlimit m_saved{};
};

// Idle clients in a process of their own, so their descriptors count against its limit, not
// the server's: they connect, send nothing and wait to be killed.
class IdleClients {
public:
    IdleClients(int port, int count) {
        int ready[2];
        if (pipe(ready) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            int opened = 0;
            for (int i = 0; i < count; ++i) {
                const int fd = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(uint16_t(port));
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                opened += fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            }
            if (write(ready[1], &opened, sizeof opened) != sizeof opened) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        if (m_pid < 0 || read(ready[0], &m_opened, sizeof m_opened) != sizeof m_opened) m_opened = -1;
        close(ready[0]);
    }
    ~IdleClients() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    int Opened() const { return m_opened; }

private:
    pid_t m_pid = -1;
    int m_opened = 0;
};

// A connection from `address` to the server, made now; -1 when it could not be made.
int ConnectFrom(int port, const char* address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server answered or closed the connection within `ms`, rather than leaving it waiting.
bool HeardWithin(int fd, int ms) {
    pollfd watched{fd, POLLIN, 0};
    return poll(&watched, 1, ms) == 1;
}

}  // namespace

// Scripts of every kind the server library knows, asked for with and without a login: each is
// served as the bytes it holds (or not found), none runs, and PUT or DELETE changes no file.
TEST_F(HttpServerTest, FilesOfTheHomeFolderAreServedNeverRun) {
    const QString marker = programDir.file("ran");
    const QByteArray touch = "touch '" + QFile::encodeName(marker) + "'";
    const struct {
        const char* name;
        QByteArray text;
    } scripts[] = {
        {"a.cgi", "#!/bin/sh\n" + touch + "\necho 'Content-Type: text/plain'\necho\necho ran\n"},
        {"b.pl", "#!/bin/sh\n" + touch + "\necho 'Content-Type: text/plain'\necho\necho ran\n"},
        {"c.php", "#!/bin/sh\n" + touch + "\n<?php echo 'ran'; ?>\n"},
        {"d.shtml", "<!--#exec cmd=\"" + touch + "\" --><!--#include virtual=\"/secret.txt\" -->\n"},
        {"e.shtm", "<!--#exec cmd=\"" + touch + "\" -->\n"},
        {"sub/index.cgi", "#!/bin/sh\n" + touch + "\n"},
    };
    for (const auto& script : scripts) {
        QFile file(programDir.file(QStringLiteral("www/") + script.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.text);
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    const std::string login = Basic::BasicHeader("admin", "admin-pass");
    for (const auto& script : scripts) {
        for (const std::string& headers : {std::string(), login}) {
            for (const std::string& query : {std::string(), std::string("?x=1")}) {
                const std::string answer = client->Get(std::string("/") + script.name + query, headers);
                const std::string status = StatusLine(answer);
                const std::string body = answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4));
                const bool servedAsData = status == "HTTP/1.1 200 OK" && body == script.text.toStdString();
                EXPECT_TRUE(servedAsData || status.rfind("HTTP/1.1 404", 0) == 0) << script.name << ": " << status;
            }
        }
        EXPECT_FALSE(QFile::exists(marker)) << script.name;
    }
    // The folder's page is never a script.
    EXPECT_NE(StatusLine(client->Get("/sub/")).rfind("HTTP/1.1 200", 0), 0u);
    for (const char* method : {"PUT", "DELETE", "MKCOL"}) {
        client->Exchange(std::string(method) + " /a.cgi HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\ngone");
        client->Exchange(std::string(method) + " /new.cgi HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\ngone");
    }
    QFile kept(programDir.file("www/a.cgi"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), scripts[0].text);
    EXPECT_FALSE(QFile::exists(programDir.file("www/new.cgi")));
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(client->Get("/vb.htm?paratest=authority", login), PlainOk("OK authority=255\r\n"));
}

// With the descriptor limit of an ordinary desktop session, 600 idle connections neither stop the
// interface nor take the process's descriptors: the gate holds a quarter of the limit at most and
// refuses the rest. With the limit lowered under the connections held, the process has no
// descriptor left for a newcomer: it is turned away at once, not left waiting; the gate's waits
// do not fail and still end the held connections at their time, and the interface answers again.
// Every descriptor is given back at the stop.
TEST_F(HttpServerTest, IdleConnectionsBeyondTheDescriptorLimitLeaveTheInterfaceAnswering) {
    server->Stop();
    const int descriptorsBefore = OpenDescriptors();
    const DescriptorLimit limit;
    ASSERT_TRUE(limit.Set(1024));
    ASSERT_TRUE(server->Start(config));
    EXPECT_EQ(server->Gate().ConnectionCap(), 256u);
    const std::string target = "/vb.htm?paratest=authority";
    const std::string login = Basic::BasicHeader("admin", "admin-pass");
    // The idle connections all come from one address, the asker from another: while the full gate
    // still has the flood's newcomers waiting, a further one from the flooding address is refused
    // at the door, by design, and only the idle ones' own address pays for them.
    const HttpServerTestClient asker(server->ListeningPort(), "127.0.0.2");
    {
        const IdleClients idle(server->ListeningPort(), 600);
        ASSERT_EQ(idle.Opened(), 600);
        // The gate's thread holds all but the waiting room of the cap.
        ASSERT_TRUE(WaitFor([&] { return server->Gate().ConnectionCount() == 256 - HttpGate::WaitingRoomFor(256); }));
        EXPECT_EQ(asker.Get(target, login), PlainOk("OK authority=255\r\n"));
        EXPECT_LE(server->Gate().HeldWithWaiting(), 256u);
        // Most of the limit is still left to the rest of the program.
        EXPECT_LT(OpenDescriptors(), 1024 / 2);
    }
    {
        const IdleClients idle(server->ListeningPort(), 150);
        ASSERT_EQ(idle.Opened(), 150);
        ASSERT_TRUE(WaitFor([&] { return server->Gate().ConnectionCount() == 150; }));
        ASSERT_GT(OpenDescriptors(), 64);  // the held connections alone go past the lowered limit
        // Made while descriptors could still be had on this side; the server must accept it after.
        const int newcomer = ConnectFrom(server->ListeningPort(), "127.0.0.3");
        ASSERT_GE(newcomer, 0);
        ASSERT_TRUE(limit.Set(64));
        const std::string ask = "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + login + "\r\n";
        ASSERT_EQ(write(newcomer, ask.data(), ask.size()), ssize_t(ask.size()));
        const bool heard = HeardWithin(newcomer, 1000);
        const bool ended = WaitFor([&] { return server->Gate().ConnectionCount() == 0; });
        ASSERT_TRUE(limit.Restore());
        close(newcomer);
        EXPECT_TRUE(heard) << "a newcomer was left waiting while no descriptor could be had";
        ASSERT_TRUE(ended);
        EXPECT_EQ(server->Gate().WaitFailures(), 0);
        EXPECT_EQ(asker.Get(target, login), PlainOk("OK authority=255\r\n"));
    }
    server->Stop();
    EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() == descriptorsBefore; })) << OpenDescriptors();
}

// Every script handler the server library offers is switched off by an empty pattern, also those
// of a build with Lua or JavaScript.
TEST(HttpServerOptions, EveryScriptPatternTheLibraryKnowsIsEmpty) {
    const std::vector<std::string> withLua = {"cgi_pattern", "ssi_pattern", "lua_script_pattern",
                                              "lua_server_page_pattern", "document_root"};
    const std::vector<std::string> options = HttpServer::ServerOptions("/srv/www/", withLua);
    ASSERT_EQ(options.size() % 2, 0u);
    std::map<std::string, std::string> byName;
    for (std::size_t i = 0; i < options.size(); i += 2) byName[options[i]] = options[i + 1];
    for (const char* name : {"cgi_pattern", "ssi_pattern", "lua_script_pattern", "lua_server_page_pattern"}) {
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName[name], "") << name;
    }
    // A name the library does not know would stop it from starting.
    EXPECT_FALSE(byName.count("cgi2_pattern"));
    EXPECT_FALSE(byName.count("duktape_script_pattern"));
    EXPECT_EQ(byName["index_files"], "index.html");
    EXPECT_EQ(byName["enable_directory_listing"], "no");
    EXPECT_EQ(byName["document_root"], "/srv/www/");
}
