// The simulated device that the client tests rely on: several devices in one process, from a
// config file and the command line, each with its own port and credentials.
#include "foundation/HttpRequest.h"
#include "foundation/global.h"

#include "common/SimDeviceProcess.h"
#include "common/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

// Sends one GET with basic credentials to the named device and returns the status line without its
// line end, or "failed" if no answer came. An HTTP error such as 401 still counts as an answer.
// The body is written only when asked for and after an answer, so a failed call leaves the
// caller's old text in place.
std::string Ask(const SimDeviceProcess& sim, const char* device, const char* path, const char* userPassword,
                std::string* body = nullptr) {
    CHttpRequest client;
    std::string data, header, answer;
    const std::string url = "http://127.0.0.1:" + std::to_string(sim.httpPort(QString::fromLatin1(device))) + path;
    if (!client.DoRequest(false, url, data, header, answer, Base64Encode(userPassword))) return "failed";
    if (body) *body = answer;
    return header.substr(0, header.find("\r\n"));
}

}  // namespace

TEST(SimDevice, PlaysSeveralDevicesWithTheirOwnCredentials) {
    TempDir dir;
    QFile config(dir.file(QStringLiteral("devices.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[cam]\nkind=ipc\nuser=viewer\npassword=v1\nircut=2\n"
                 "[nvr]\nkind=nvr\nchannels=8\nuser=admin\npassword=n1\nch8.ip=127.0.0.8\n");
    // Closing writes the text out before the simulator process reads the file.
    config.close();
    SimDeviceProcess sim;
    // The first list describes devices on the command line, the second passes further arguments;
    // both sources must end up in the same process.
    ASSERT_TRUE(sim.start({QStringLiteral("name=extra,user=u,password=p")},
                          {QStringLiteral("--config"), config.fileName()}))
        << qPrintable(sim.errorString());
    ASSERT_NE(sim.httpPort(QStringLiteral("cam")), sim.httpPort(QStringLiteral("nvr")));

    std::string body;
    EXPECT_EQ(Ask(sim, "cam", "/ini.htm", "viewer:v1", &body), "HTTP/1.1 200 OK");
    EXPECT_NE(body.find("ircutmode=2<br>"), std::string::npos);
    // These are the recorder's credentials, so a process-wide user list would let them in here.
    EXPECT_EQ(Ask(sim, "cam", "/ini.htm", "admin:n1"), "HTTP/1.1 401 Unauthorized");
    // getchannelnum counts from 0, so with eight channels 7 is the last and 8 is refused below,
    // while the key ch8.ip counts from 1.
    EXPECT_EQ(Ask(sim, "nvr", "/vb.htm?videocodec=0&getchannelnum=7", "admin:n1"), "HTTP/1.1 200 OK");
    EXPECT_EQ(Ask(sim, "nvr", "/vb.htm?videocodec=0&getchandeviceip", "admin:n1", &body), "HTTP/1.1 200 OK");
    EXPECT_EQ(body, "getchandeviceip=127.0.0.8\n");
    EXPECT_EQ(Ask(sim, "nvr", "/vb.htm?videocodec=0&getchannelnum=8", "admin:n1"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(Ask(sim, "extra", "/", "u:p", &body), "HTTP/1.1 200 OK");
    EXPECT_NE(body.find("<h1>extra</h1>"), std::string::npos);

    // The log holds the CGI requests only, with whether each was authorised.
    const QJsonArray log = sim.requests(QStringLiteral("cam"));
    // Just the two requests sent to cam: the log is kept per device, and a refused request is
    // entered as well.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.at(0).toObject().value("authorized").toBool());
    EXPECT_FALSE(log.at(1).toObject().value("authorized").toBool());
    EXPECT_EQ(log.at(1).toObject().value("status").toInt(), 401);
}

// Start must fail for a channel count of zero, for an address of channel 3 where no channels are
// declared, and for a mode it does not know, instead of running with some default.
TEST(SimDevice, RefusesABadDeviceDescription) {
    SimDeviceProcess sim;
    EXPECT_FALSE(sim.start({QStringLiteral("name=x,channels=0")}));
    EXPECT_FALSE(sim.start({QStringLiteral("name=x,ch3.ip=1.2.3.4")}));
    EXPECT_FALSE(sim.start({QStringLiteral("name=x,mode=sulky")}));
}
