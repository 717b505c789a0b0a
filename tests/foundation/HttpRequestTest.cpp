/*
 * Checks CHttpRequest at three depths: static helpers on plain strings, whole exchanges with a
 * CannedHttpServer that answers with fixed bytes, and requests to a simulated NVR reached through
 * SimDeviceProcess. The helper tests fix the rules for splitting a URL, choosing a time-out and
 * building the request text; the later ones show those parts working together over a socket. Two
 * results stay apart throughout: whether an answer arrived, and whether the device accepted the
 * request. The device tests share one simulator, so its request log, selected channel and mode
 * carry over from one request to the next.
 */
#include "foundation/HttpRequest.h"
#include "foundation/global.h"

#include "CannedHttpServer.h"
#include "common/OpenDescriptors.h"
#include "common/SimDeviceProcess.h"

#include <QtCore/QDir>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {


// A loopback port where nothing listens.
int ClosedPort() {
    // The zeroed address leaves the port at 0, so bind lets the system pick a free one and
    // getsockname reads back which. Closing the socket without ever calling listen leaves a port
    // number that refuses connections.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// How the device classes read a text answer: after the first "=", without the last character.
std::string AnswerText(const std::string& body) {
    // Only the first "=" splits, so a value may hold more of them. "user=cam3;" becomes "cam3;"
    // and then "cam3"; a body without "=" just loses its last character.
    const std::size_t equals = body.find('=');
    std::string text = equals == std::string::npos ? body : body.substr(equals + 1);
    // pop_back on an empty string is undefined, and an empty body or one that ends at its "=" gets
    // here empty.
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace

// Scheme and host come back in capitals while the path keeps its case and its query. Missing parts
// get defaults: scheme HTTP, path "/", and port 80 even for ftp, because parsing does not judge
// the scheme. A port must be a whole number from 1 to 65535, so 0, 65536 and "80x" all fail.
TEST(HttpRequestUrl, SplitsSchemeHostPortAndPath) {
    struct Case {
        const char* url;
        bool ok;
        const char* protocol;
        const char* host;
        const char* path;
        int port;
    } cases[] = {
        {"http://192.168.1.10/ini.htm", true, "HTTP", "192.168.1.10", "/ini.htm", 80},
        {"HTTP://cam.local:8080/vb.htm?getchanusername", true, "HTTP", "CAM.LOCAL", "/vb.htm?getchanusername", 8080},
        {"http://cam-1.example/Path/Mixed?Case=1", true, "HTTP", "CAM-1.EXAMPLE", "/Path/Mixed?Case=1", 80},
        {"http://10.0.0.1:81", true, "HTTP", "10.0.0.1", "/", 81},
        {"10.0.0.1/ini.htm", true, "HTTP", "10.0.0.1", "/ini.htm", 80},
        {"ftp://10.0.0.1/file", true, "FTP", "10.0.0.1", "/file", 80},
        {"http://10.0.0.1:0/", false, "", "", "", 0},
        {"http://10.0.0.1:65536/", false, "", "", "", 0},
        {"http://10.0.0.1:80x/", false, "", "", "", 0},
        {"averyveryverylongscheme://10.0.0.1/", false, "", "", "", 0},
    };
    for (const Case& c : cases) {
        std::string protocol, host, path;
        int port = 0;
        ASSERT_EQ(CHttpRequest::ParseUrl(c.url, protocol, host, path, port), c.ok) << c.url;
        // The outputs of a refused URL are not compared; the empty strings and zeros in those rows
        // only fill the struct.
        if (!c.ok) continue;
        EXPECT_EQ(protocol, c.protocol) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
}

// Limits are in milliseconds. The value counts as well as the name: "sdformat=1" gets a full
// minute, "sdformat=0" only 20 seconds. A query without a rule of its own, or no query, gets 15
// seconds.
TEST(HttpRequestUrl, TimeOutFollowsTheQuery) {
    struct Case {
        const char* url;
        int ms;
    } cases[] = {
        {"http://1.2.3.4/vb.htm?sdformat=1", 60000},
        {"http://1.2.3.4/vb.htm?sdformat=0", 20000},
        {"http://1.2.3.4/vb.htm?sdstate", 20000},
        {"http://1.2.3.4/vb.htm?timefrequency=-1", 20000},
        {"http://1.2.3.4/vb.htm?getchanusername", 15000},
        {"http://1.2.3.4/ini.htm", 15000},
    };
    for (const Case& c : cases) EXPECT_EQ(CHttpRequest::TimeoutForUrl(c.url), c.ms) << c.url;
}

// The comparison covers the whole text, so a moved header or a changed space fails. Both forms
// share the same start; what differs comes with the extra headers and the data.
TEST(HttpRequestText, HasTheDeviceHeadersInOrder) {
    EXPECT_EQ(CHttpRequest::BuildRequestText("/ini.htm", "CAM", "YTpi", nullptr, nullptr, 0),
              "GET /ini.htm HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Accept-Language: en-us\r\n"
              "Accept-Encoding: identity\r\n"
              "User-Agent: http client\r\n"
              "Authorization: Basic YTpi\r\n"
              "Host: CAM\r\n"
              "\r\n");
    // Passing data turns GET into POST and puts Content-Length before Host, with the size given by
    // the caller, here 3 for "a=1". The extra headers follow Host and must bring their own line
    // end, since only the blank line is added after them.
    EXPECT_EQ(CHttpRequest::BuildRequestText("/vb.htm", "CAM", "YTpi", "Content-Type: x\r\n", "a=1", 3),
              "POST /vb.htm HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Accept-Language: en-us\r\n"
              "Accept-Encoding: identity\r\n"
              "User-Agent: http client\r\n"
              "Authorization: Basic YTpi\r\n"
              "Content-Length: 3\r\n"
              "Host: CAM\r\n"
              "Content-Type: x\r\n"
              "\r\n"
              "a=1");
}

// An empty string is the refusal. A line break inside the path or the credentials would end its
// header line early and turn the remainder into a header of its own, so neither is let through.
TEST(HttpRequestText, RefusesLineBreaksAndOversizeRequests) {
    EXPECT_EQ(CHttpRequest::BuildRequestText("/a\r\nX-Evil: 1", "CAM", "YTpi", nullptr, nullptr, 0), "");
    EXPECT_EQ(CHttpRequest::BuildRequestText("/a", "CAM", "YTpi\r\nX: 1", nullptr, nullptr, 0), "");
    EXPECT_EQ(CHttpRequest::BuildRequestText("/" + std::string(5000, 'a'), "CAM", "YTpi", nullptr, nullptr, 0), "");
}

// ParseUrl accepts "ftp", so it is DoRequest that has to turn the scheme down. Both failures
// return 0 and leave the caller's three strings as they were, which the "kept" values prove.
TEST(HttpRequest, FailsBeforeConnectingForOtherSchemesAndClosedPorts) {
    CHttpRequest client;
    std::string data = "kept", header = "kept", body = "kept";
    EXPECT_EQ(client.DoRequest(false, "ftp://127.0.0.1/ini.htm", data, header, body, "YTpi"), 0);
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ini.htm";
    EXPECT_EQ(client.DoRequest(false, closed, data, header, body, "YTpi"), 0);
    EXPECT_EQ(data + header + body, "keptkeptkept");
}

// The data string goes in empty and comes back holding the request text that was sent, which is
// why the checks below search it for headers.
TEST(HttpRequest, PostOfEmptyDataSendsTheFormHeaderButNoLength) {
    CannedHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    CHttpRequest client;
    std::string data, header, body;
    ASSERT_EQ(client.DoRequest(true, server.url("/vb.htm"), data, header, body, "YTpi"), 1);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(data.rfind("POST /vb.htm HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(data.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_EQ(data.find("Content-Length"), std::string::npos);
    EXPECT_EQ(body, "ok");
}

// Answers no well-behaved server sends: what the client makes of each.
TEST(HttpRequest, JudgesCraftedAnswers) {
    // The padding is what remains of 1024 after 17 bytes of status line, 7 of "X-Pad: " and 4 of
    // closing line ends: 996 letters. The assertion after the loop confirms the sum, since a slip
    // here would quietly move the case off its boundary.
    const std::string header1024 = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(1024 - 17 - 7 - 4, 'p') + "\r\n\r\n";
    struct Case {
        const char* name;
        std::string answer;
        bool ok;
        std::string body;
    } cases[] = {
        {"length given", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", true, "hello"},
        {"ends at close", "HTTP/1.1 200 OK\r\n\r\nuntil close", true, "until close"},
        {"bare line feeds", "HTTP/1.0 200 OK\n\nbody", true, "body"},
        {"header of exactly 1024 bytes", header1024 + "b", true, "b"},
        {"body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", false, ""},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, ""},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", false, ""},
        {"header cut off", "HTTP/1.1 200 OK\r\nContent-Le", false, ""},
        {"header too large", "HTTP/1.1 200 OK\r\nX: " + std::string(CHttpRequest::kMaxHeaderBytes, 'h') + "\r\n\r\n",
         false, ""},
        {"nothing at all", "", false, ""},
    };
    for (const Case& c : cases) {
        CannedHttpServer server(c.answer);
        CHttpRequest client;
        HttpRequestResult result;
        // Request returns 0 on success, the reverse of DoRequest, which returns 1.
        const int failed = client.Request(server.url("/ini.htm"), nullptr, nullptr, 0, result, "YTpi");
        EXPECT_EQ(failed == 0, c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(result.body, c.body) << c.name;
        // Bytes beyond Content-Length must not count: "helloEXTRA" with a length of 5 gives
        // "hello" and 5. Without a length, everything up to the close is the body.
        EXPECT_EQ(result.bodyLength, static_cast<long>(c.body.size())) << c.name;
        EXPECT_EQ(result.request, server.receivedRequest()) << c.name;
        // Compares just as many bytes as the header holds, so the header has to be the untouched
        // start of the answer, line ends included.
        EXPECT_EQ(result.header, c.answer.substr(0, result.header.size())) << c.name;
    }
    ASSERT_EQ(header1024.size(), 1024u);
}

// One simulated NVR serves the whole suite, so a test that changes its mode must set it back, and
// one that reads the request log must empty it first.
class HttpRequestAgainstDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim = new SimDeviceProcess;
        // The password holds a colon on purpose: in Basic credentials only the first colon
        // separates user from password. Channel 3 has its own address and login, different from
        // the NVR's, so an answer shows whose data was returned.
        ASSERT_TRUE(sim->start({"name=nvr,kind=nvr,channels=4,user=admin,password=se:cret,"
                                "ch3.ip=127.0.0.3,ch3.user=cam3,ch3.password=p@ss3"}))
            << qPrintable(sim->errorString());
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }
    static std::string Url(const char* path) {
        return "http://127.0.0.1:" + std::to_string(sim->httpPort(QStringLiteral("nvr"))) + path;
    }
    static SimDeviceProcess* sim;
};
SimDeviceProcess* HttpRequestAgainstDevice::sim = nullptr;

// Every CGI request the device classes send, in the order an NVR channel connection sends them.
TEST_F(HttpRequestAgainstDevice, SpeaksEveryDeviceQuery) {
    // Encodes user "admin" and password "se:cret"; splitting at the last colon instead would give
    // the wrong pair.
    const std::string credentials = Base64Encode("admin:se:cret");
    // The order of the rows matters. "getchannelnum=2" selects a channel and the three "getchan"
    // queries after it name none, so they depend on that choice. The number counts from 0, so 2
    // answers with the data configured as ch3.
    struct Case {
        const char* path;
        const char* text;  // expected answer text, or null when only acceptance counts
    } cases[] = {
        {"/ini.htm", nullptr},
        {"/vb.htm?videocodec=0&getchannelnum=2", nullptr},
        {"/vb.htm?videocodec=0&getchandeviceip", "127.0.0.3"},
        {"/vb.htm?videocodec=0&getchanusername", "cam3"},
        {"/vb.htm?videocodec=0&getchanuserpwd", "p@ss3"},
        {"/vb.htm?setptzchannel=2&setptzspeed=5&setptzpreset=1&setptzopera=7", nullptr},
        {"/", nullptr},
    };
    // Passing true empties the log as it is read; this call drops whatever earlier tests left, so
    // that each pass below finds exactly one entry.
    sim->requests(QStringLiteral("nvr"), true);
    for (const Case& c : cases) {
        // A new client for each request shows that the selected channel is remembered by the
        // device and not by the client.
        CHttpRequest client;
        std::string data, header, body;
        ASSERT_EQ(client.DoRequest(false, Url(c.path), data, header, body, credentials), 1) << c.path;
        EXPECT_TRUE(CHttpRequest::IsAccepted(header)) << c.path << "\n" << header;
        if (c.text) {
            EXPECT_EQ(AnswerText(body), c.text) << c.path;
        }

        const QJsonArray log = sim->requests(QStringLiteral("nvr"), true);
        ASSERT_EQ(log.size(), 1) << c.path;
        const QJsonObject seen = log.at(0).toObject();
        EXPECT_EQ(seen.value("request").toString().toStdString(), std::string("GET ") + c.path + " HTTP/1.1");
        // Nested arrays keep the order and the spelling of the headers, which a JSON object would
        // not. Host carries no port although the URL has one.
        const QJsonArray expected{QJsonArray{"Accept", "*/*"},
                                  QJsonArray{"Accept-Language", "en-us"},
                                  QJsonArray{"Accept-Encoding", "identity"},
                                  QJsonArray{"User-Agent", "http client"},
                                  QJsonArray{"Authorization", QString::fromStdString("Basic " + credentials)},
                                  QJsonArray{"Host", "127.0.0.1"}};
        EXPECT_EQ(seen.value("headers").toArray(), expected) << c.path;
    }
    // The state is read after all the requests: the selected channel comes from the second row,
    // the four PTZ values from the "setptz" row.
    const QJsonObject state = sim->state(QStringLiteral("nvr"));
    EXPECT_EQ(state.value("selectedchannel").toInt(), 2);
    EXPECT_EQ(state.value("ptzchannel").toInt(), 2);
    EXPECT_EQ(state.value("ptzspeed").toInt(), 5);
    EXPECT_EQ(state.value("ptzpreset").toInt(), 1);
    EXPECT_EQ(state.value("ptzopera").toInt(), 7);
}

// A 401 is still a complete answer, so DoRequest returns 1. A caller has to ask IsAccepted as well
// before it uses the body.
TEST_F(HttpRequestAgainstDevice, WrongCredentialsAreNotAccepted) {
    CHttpRequest client;
    std::string data, header, body;
    ASSERT_EQ(client.DoRequest(false, Url("/ini.htm"), data, header, body, Base64Encode("admin:wrong")), 1);
    EXPECT_FALSE(CHttpRequest::IsAccepted(header));
    EXPECT_NE(header.find(" 401 "), std::string::npos);
}

// Each way a device can misbehave gives a failure within the time-out, and no socket stays open.
TEST_F(HttpRequestAgainstDevice, SurvivesMisbehavingDevices) {
    struct Case {
        const char* mode;
        int delayMs;
        int result;     // of DoRequest
        bool accepted;  // "200 OK" in the header
    } cases[] = {
        {"normal", -1, 1, true},    {"slow", 100, 1, true},       {"slow", 5000, 0, false},
        {"noanswer", -1, 0, false}, {"401", -1, 1, false},        {"no200", -1, 1, false},
        {"hugelength", -1, 0, false}, {"endless", -1, 0, false},
    };
    // Counted before the first client exists. Each client is destroyed at the end of its pass, so
    // an equal count afterwards means that failed exchanges released their sockets too.
    const int filesBefore = OpenDescriptors();
    for (const Case& c : cases) {
        ASSERT_TRUE(sim->setMode(QStringLiteral("nvr"), QString::fromLatin1(c.mode), c.delayMs)) << c.mode;
        CHttpRequest client;
        // Shortened limits keep the test quick and still separate the two "slow" rows: a delay of
        // 100 ms fits within them, one of 5000 ms does not.
        client.SetTimeoutsForTesting(2000, 1500);
        std::string data, header, body;
        EXPECT_EQ(client.DoRequest(false, Url("/ini.htm"), data, header, body, Base64Encode("admin:se:cret")), c.result)
            << c.mode << " " << c.delayMs;
        // The header is judged only after a successful exchange; a failed one promises nothing
        // about it.
        if (c.result == 1) {
            EXPECT_EQ(CHttpRequest::IsAccepted(header), c.accepted) << c.mode;
        }
    }
    EXPECT_EQ(OpenDescriptors(), filesBefore);
    // The simulator outlives this test, so the last mode must not stay set for the next one.
    sim->setMode(QStringLiteral("nvr"), QStringLiteral("normal"));
}
