/*
 * Drives CHttpSocket, a client whose caller takes each step itself: create the socket, connect,
 * set time-outs, build the request, send it, then ask for status, fields and length and receive
 * the body. The built request stays inside the client, so SendRequest takes no arguments, and it
 * also waits for the answer's header. The first tests cover the request text and the calls made
 * too early, the next ones use a canned server, and the last ones talk to a simulated camera
 * shared by their suite.
 */
#include "foundation/HttpSocket.h"
#include "foundation/global.h"

#include "CannedHttpServer.h"
#include "common/SimDeviceProcess.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Connects, sends a GET for path with the given credentials and reads the header, as the
// IR-cut task does; false when a step fails.
bool SendGet(CHttpSocket& client, int port, const char* path, const std::string& credentials) {
    long length = 0;
    // The && chain fixes the order and stops at the first step that fails, so nothing is sent
    // without a connection, both time-outs and a built request.
    return client.CreateSocket(AF_INET) == 1 && client.Connect("127.0.0.1", port, 2000) == 1 &&
           client.SetTimeout(1500, 0) && client.SetTimeout(1500, 1) &&
           client.BuildRequest("127.0.0.1", path, length, credentials.c_str()) != nullptr &&
           client.SendRequest() == 1;
}

std::string ReadBody(CHttpSocket& client, long length) {
    // The length must not be negative: the cast would turn -1 into an enormous size.
    // GetContentLength reports its failures as negative numbers, so check its result first.
    std::string body(static_cast<std::size_t>(length), '\0');
    long got = 0;
    // One Receive may deliver only part of the body, so the loop asks for what is left until all
    // of it has come. An early close or an error gives an empty string and never a partial body.
    while (got < length) {
        const int n = client.Receive(body.data() + got, static_cast<int>(length - got));
        if (n <= 0) return {};
        got += n;
    }
    return body;
}

// The IR-cut mode from an "ini.htm" page: the number between "ircutmode=" and "<br>".
int IrcutMode(const std::string& page) {
    // The 10 is the length of "ircutmode=". In "ircutmode=3<br>" the name starts at 0 and "<br>"
    // at 11, so one character, "3", is converted. If either marker is missing, end becomes npos
    // and the result is -1.
    const std::size_t start = page.find("ircutmode=");
    const std::size_t end = start == std::string::npos ? start : page.find("<br>", start + 10);
    return end == std::string::npos ? -1 : std::stoi(page.substr(start + 10, end - start - 10));
}

}  // namespace

// Optional arguments add lines at fixed places: Referer right after Host, the others after
// Connection. The length output has to match the text exactly.
TEST(HttpSocketRequest, BuildsTheMinimalAndTheFullRequest) {
    CHttpSocket client;
    long length = 0;
    const char* minimal = client.BuildRequest("10.0.0.5", "/ini.htm", length);
    ASSERT_NE(minimal, nullptr);
    EXPECT_STREQ(minimal,
                 "GET /ini.htm HTTP/1.1\r\nHost:10.0.0.5\r\nAccept:*/*\r\nUser-Agent:http client\r\n"
                 "Connection:Keep-Alive\r\n\r\n");
    EXPECT_EQ(length, static_cast<long>(std::strlen(minimal)));

    EXPECT_STREQ(client.BuildRequest("h", "/p", length, "YTpi", "c=1", "http://r/", 100, 200),
                 "GET /p HTTP/1.1\r\nHost:h\r\nReferer:http://r/\r\nAccept:*/*\r\nUser-Agent:http client\r\n"
                 "Connection:Keep-Alive\r\nSet Cookie:0c=1\r\nRange: bytes=100-200\r\nAuthorization: Basic YTpi\r\n\r\n");
    // A range end below its start is left out, so 100 and 50 ask for everything from byte 100 on.
    EXPECT_NE(std::strstr(client.BuildRequest("h", "/p", length, nullptr, nullptr, nullptr, 100, 50),
                          "Range: bytes=100-\r\n"),
              nullptr);
}

TEST(HttpSocketRequest, RefusesLineBreaksAndOversizeRequests) {
    CHttpSocket client;
    // Starts at 7 so that the final 0 proves a refused call resets the length and does not just
    // leave it alone.
    long length = 7;
    EXPECT_EQ(client.BuildRequest("h", "/p\r\nX: 1", length), nullptr);
    EXPECT_EQ(client.BuildRequest("h", "/p", length, "YTpi\nX: 1"), nullptr);
    EXPECT_EQ(client.BuildRequest("h", ("/" + std::string(2000, 'a')).c_str(), length), nullptr);
    EXPECT_EQ(length, 0);
}

// Before any exchange, status and fields answer -1 and SendRequest returns 0, so calls made too
// early fail in a way the caller can test for.
TEST(HttpSocket, StatusAndFieldsNeedAnAnswer) {
    CHttpSocket client;
    EXPECT_EQ(client.GetStatusCode(), -1);
    char buffer[8] = "unset";
    EXPECT_EQ(client.GetHeaderField("Content-Length:", buffer, 7), -1);
    EXPECT_EQ(client.SendRequest(), 0);
}

TEST(HttpSocket, ConnectToAClosedPortFails) {
    // The server exists only to obtain a port. It lives on the heap so that it can be destroyed,
    // and its port closed, before the client connects.
    CannedHttpServer* server = new CannedHttpServer("");
    const int port = server->port();
    delete server;
    CHttpSocket client;
    ASSERT_EQ(client.CreateSocket(AF_INET), 1);
    EXPECT_EQ(client.Connect("127.0.0.1", port, 2000), 0);
}

TEST(HttpSocket, CutsTheHeaderAt1024Bytes) {
    // The status line takes 17 bytes, "X-Long: " 8 and the padding 1100, so the 1024-byte cut
    // falls inside the padding. Content-Length starts only at offset 1127 and is therefore not
    // found, while the status at the front still is.
    const std::string header = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(1100, 'l') + "\r\nContent-Length: 2\r\n\r\nok";
    CannedHttpServer server(header);
    CHttpSocket client;
    ASSERT_TRUE(SendGet(client, server.port(), "/ini.htm", "YTpi"));
    long length = 0;
    client.ReceiveHeader(length);
    EXPECT_EQ(length, CHttpSocket::kHeaderLimit);
    EXPECT_EQ(client.GetStatusCode(), 200);
    char value[32] = {};
    EXPECT_EQ(client.GetHeaderField("Content-Length:", value, 31), -1);  // beyond the cut
    char rest[64] = {};
    EXPECT_GT(client.Receive(rest, sizeof rest - 1), 0);  // the rest of the header comes with the body
}

class HttpSocketAgainstDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim = new SimDeviceProcess;
        // The starting mode 3 is what the first request must read back; it differs from the 2 that
        // is set later, so a set that did nothing would show.
        ASSERT_TRUE(sim->start({"name=cam,kind=ipc,user=admin,password=1234,ircut=3"})) << qPrintable(sim->errorString());
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }
    static int Port() { return sim->httpPort(QStringLiteral("cam")); }
    static SimDeviceProcess* sim;
};
SimDeviceProcess* HttpSocketAgainstDevice::sim = nullptr;

// The IR-cut task's two requests: read the mode from "ini.htm", set another through "vb.htm".
TEST_F(HttpSocketAgainstDevice, ReadsAndSetsTheIrCutMode) {
    const std::string credentials = Base64Encode("admin:1234");
    // Empties the shared log, so that the two requests below are its only entries when it is read
    // at the end.
    sim->requests(QStringLiteral("cam"), true);
    {
        // Each request has its own client in its own scope, so the first connection is closed
        // before the second opens, even though the request asks for Keep-Alive.
        CHttpSocket client;
        ASSERT_TRUE(SendGet(client, Port(), "/ini.htm", credentials));
        EXPECT_EQ(client.GetStatusCode(), 200);
        char value[32] = {};
        ASSERT_GT(client.GetHeaderField("Content-Length:", value, 31), 0);
        const long length = client.GetContentLength(64 * 1024);
        // The parsed length must agree with the raw header field; 64 KiB is the largest length
        // this caller accepts.
        EXPECT_EQ(length, std::stol(value));
        EXPECT_EQ(IrcutMode(ReadBody(client, length)), 3);
    }
    {
        CHttpSocket client;
        ASSERT_TRUE(SendGet(client, Port(), "/vb.htm?ircutmode=2", credentials));
        EXPECT_EQ(client.GetStatusCode(), 200);
    }
    // Asks the device itself, since a 200 alone would not prove that the mode changed.
    EXPECT_EQ(sim->state(QStringLiteral("cam")).value("ircutmode").toInt(), 2);

    const QJsonArray log = sim->requests(QStringLiteral("cam"), true);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(1).toObject().value("request").toString(), "GET /vb.htm?ircutmode=2 HTTP/1.1");
    const QJsonArray expected{QJsonArray{"Host", "127.0.0.1"}, QJsonArray{"Accept", "*/*"},
                              QJsonArray{"User-Agent", "http client"}, QJsonArray{"Connection", "Keep-Alive"},
                              QJsonArray{"Authorization", QString::fromStdString("Basic " + credentials)}};
    EXPECT_EQ(log.at(0).toObject().value("headers").toArray(), expected);
}

// What each misbehaving device looks like through this client, within its time-outs.
TEST_F(HttpSocketAgainstDevice, ReportsMisbehavingDevices) {
    // Negative lengths tell two cases apart: -2 for the oversized length, -1 where no usable
    // length came. The "hugelength" and "endless" rows both have status 200, so a caller must
    // check the length too before reading a body.
    struct Case {
        const char* mode;
        bool headerArrives;  // SendRequest result
        int status;
        long contentLength;  // GetContentLength(64 KiB)
    } cases[] = {
        {"noanswer", false, -1, -1},  {"401", true, 401, 13},         {"no200", true, 503, 5},
        {"hugelength", true, 200, -2}, {"endless", true, 200, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sim->setMode(QStringLiteral("cam"), QString::fromLatin1(c.mode))) << c.mode;
        CHttpSocket client;
        long length = 0;
        ASSERT_EQ(client.CreateSocket(AF_INET), 1);
        ASSERT_EQ(client.Connect("127.0.0.1", Port(), 2000), 1);
        // Without this limit the "noanswer" row would have no set bound on its wait for a header.
        ASSERT_TRUE(client.SetTimeout(1000, 0));
        client.BuildRequest("127.0.0.1", "/ini.htm", length, Base64Encode("admin:1234").c_str());
        EXPECT_EQ(client.SendRequest() == 1, c.headerArrives) << c.mode;
        EXPECT_EQ(client.GetStatusCode(), c.status) << c.mode;
        EXPECT_EQ(client.GetContentLength(64 * 1024), c.contentLength) << c.mode;
    }
    // Later tests use the same camera and expect it to answer normally.
    sim->setMode(QStringLiteral("cam"), QStringLiteral("normal"));
}
