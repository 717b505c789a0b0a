// The simulated devices' LAN search responder, as the search dialog's tests rely on it: which
// requests it answers, in which forms, what it logs, and its control endpoint's refusals.
#include "common/SimDeviceProcess.h"
#include "config/LanSearchProtocol.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lansearch;

namespace {

// A loopback UDP socket that sends requests to the responder and collects the rows of its replies.
class Searcher {
public:
    explicit Searcher(quint16 responderPort) : m_port(responderPort) {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ~Searcher() { ::close(m_socket); }
    // The socket is never connected, so each call names the responder's loopback port itself and
    // replies from any address are still received.
    void Send(const QByteArray& datagram) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_socket, datagram.constData(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Every datagram until none arrives for 300 ms.
    QList<QByteArray> Receive() const {
        // Datagrams keep their order of arrival, which the tests compare against. The 300 ms wait
        // starts anew after each one, so even an empty result costs one full wait.
        QList<QByteArray> datagrams;
        // Must hold the largest expected reply, since recv cuts a longer datagram to the buffer;
        // the oversized fault sends 1100 bytes.
        char buffer[2048];
        pollfd p{m_socket, POLLIN, 0};
        while (::poll(&p, 1, 300) > 0) datagrams.append(QByteArray(buffer, int(::recv(m_socket, buffer, sizeof buffer, 0))));
        return datagrams;
    }

private:
    int m_socket = -1;
    quint16 m_port;
};

// A body that is empty or holds no JSON array gives an empty array, so callers check the size
// before they index.
QJsonArray Json(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).array(); }

}  // namespace

TEST(LanResponder, AnswersEachRequestInTheDevicesFormsAndLogsIt) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("name=cam,lan=AC,lanip=127.0.0.2,lanmodel=101"),
                           QStringLiteral("name=nvr,kind=nvr,channels=4,lan=B,lanip=127.0.0.3,lankind=QM_NVR,lanflag=1,recport=0")}))
        << qPrintable(sim.errorString());
    ASSERT_GT(sim.lanPort(), 0);
    Searcher searcher(sim.lanPort());
    const uint32_t local = (127u << 24) | 5u;
    // All three requests go out before any reply is read; the rows expected below are in this same
    // order.
    for (RequestForm form : {RequestForm::A, RequestForm::B, RequestForm::C}) searcher.Send(BuildRequest(form, local));
    QStringList rows;
    for (const QByteArray& datagram : searcher.Receive()) {
        const auto reply = RecognizeDatagram(reinterpret_cast<const uint8_t*>(datagram.constData()), datagram.size());
        ASSERT_TRUE(reply);
        const auto row = ReplyToRow(*reply);
        ASSERT_TRUE(row);
        rows << QStringLiteral("%1 %2 %3 %4 %5").arg(int(reply->form)).arg(row->model, row->address, row->devicePort, row->channels);
        // A recorder announces its own web and record server ports, as a real one does in form B.
        if (reply->form == ReplyForm::B) {
            EXPECT_EQ(row->httpPort, QString::number(sim.httpPort(QStringLiteral("nvr"))));
            EXPECT_EQ(row->backPort, QString::number(sim.recordPort(QStringLiteral("nvr"))));
            // The recorder was started with recport=0 yet must report a real port; without this
            // check, two zeros would satisfy the comparison above.
            EXPECT_GT(sim.recordPort(QStringLiteral("nvr")), 0);
        }
    }
    const QString cam = QString::number(sim.httpPort(QStringLiteral("cam")));
    const QString nvr = QString::number(sim.httpPort(QStringLiteral("nvr")));
    // With lan=AC the camera answers forms A and C, under a different model name in each, and the
    // recorder with lan=B answers only form B: three requests, three rows.
    EXPECT_EQ(rows, QStringList({"0 VCAML-2110 127.0.0.2 " + cam + " 1", "1 QM_NVR 127.0.0.3 " + nvr + " 4",
                                 "2 PRIVATE_NEW 127.0.0.2 " + cam + " 1"}));

    // Asked through the camera, the log still lists the form B request that only the recorder
    // answered. clear=1 returns the entries and then empties the log, as the last check confirms.
    const QJsonArray log = Json(sim.get(QStringLiteral("cam"), QStringLiteral("/sim/lan/requests?clear=1")));
    ASSERT_EQ(log.size(), 3);
    const QStringList forms{"A", "B", "C"};
    const int lengths[] = {180, 256, 114};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject entry = log.at(i).toObject();
        EXPECT_EQ(entry.value("form").toString(), forms[i]);
        EXPECT_EQ(entry.value("length").toInt(), lengths[i]);
        EXPECT_EQ(entry.value("sender").toString(), QStringLiteral("127.0.0.5"));
        EXPECT_TRUE(entry.value("source").toString().startsWith(QStringLiteral("127.0.0.1:")));
    }
    EXPECT_TRUE(Json(sim.get(QStringLiteral("cam"), QStringLiteral("/sim/lan/requests"))).isEmpty());
}

TEST(LanResponder, FaultsComeBeforeTheAnswersAndBadControlIsRefused) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("name=cam,lan=A")})) << qPrintable(sim.errorString());
    // Refused control requests answer 400, which the helper reads as no body.
    EXPECT_TRUE(sim.get(QStringLiteral("cam"), QStringLiteral("/sim/lan?fault=bogus")).isEmpty());
    EXPECT_TRUE(sim.get(QStringLiteral("cam"), QStringLiteral("/sim/lan?fault=flood&count=x")).isEmpty());
    EXPECT_TRUE(sim.get(QStringLiteral("cam"), QStringLiteral("/sim/lan?fault=oversized")).contains("oversized"));
    Searcher searcher(sim.lanPort());
    searcher.Send(BuildRequest(RequestForm::A, 0x7f000001u));
    const QList<QByteArray> datagrams = searcher.Receive();
    // One request brings two datagrams: first the 1100-byte fault, then the ordinary 316-byte form
    // A answer.
    ASSERT_EQ(datagrams.size(), 2);
    EXPECT_EQ(datagrams[0].size(), 1100);
    EXPECT_EQ(datagrams[1].size(), 316);
    // A datagram that is no request is logged and not answered.
    searcher.Send(QByteArray("hello"));
    EXPECT_TRUE(searcher.Receive().isEmpty());
    const QJsonArray log = Json(sim.get(QStringLiteral("cam"), QStringLiteral("/sim/lan/requests")));
    // Nothing cleared the log, so entry 0 is the form A request and entry 1 the five bytes of
    // "hello".
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(1).toObject().value("length").toInt(), 5);
    // A null QString equals an empty one, so this holds whether the entry's form is empty or
    // absent.
    EXPECT_EQ(log.at(1).toObject().value("form").toString(), QString());
}

namespace {

// True when a TCP connection to address:port is accepted.
bool Accepts(const char* address, quint16 port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &to.sin_addr);
    // The result is taken before the socket is closed; no data is sent, so only the listening
    // address and port are tested.
    const bool accepted = ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    ::close(s);
    return accepted;
}

}  // namespace

// Devices on addresses of their own look like distinct hosts: each serves only there, the
// responder announces that address, and an explicit lanip still wins.
TEST(LanResponder, DeviceOnItsOwnLoopbackAddress) {
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("name=cam,ip=127.0.0.2,lan=A,recport=0"),
                           QStringLiteral("name=nvr,kind=nvr,ip=127.0.0.3,lan=A,lanip=127.0.0.9"),
                           QStringLiteral("name=old,lan=A")}))
        << qPrintable(sim.errorString());
    EXPECT_EQ(sim.address(QStringLiteral("cam")), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(sim.address(QStringLiteral("old")), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(sim.state(QStringLiteral("cam")).contains(QStringLiteral("ircutmode")));
    EXPECT_TRUE(Accepts("127.0.0.2", sim.httpPort(QStringLiteral("cam"))));
    EXPECT_FALSE(Accepts("127.0.0.1", sim.httpPort(QStringLiteral("cam"))));
    EXPECT_TRUE(Accepts("127.0.0.2", sim.recordPort(QStringLiteral("cam"))));
    EXPECT_FALSE(Accepts("127.0.0.1", sim.recordPort(QStringLiteral("cam"))));
    EXPECT_TRUE(Accepts("127.0.0.3", sim.httpPort(QStringLiteral("nvr"))));

    Searcher searcher(sim.lanPort());
    searcher.Send(BuildRequest(RequestForm::A, 0x7f000001u));
    QStringList addresses;
    for (const QByteArray& datagram : searcher.Receive()) {
        const auto reply = RecognizeDatagram(reinterpret_cast<const uint8_t*>(datagram.constData()), datagram.size());
        ASSERT_TRUE(reply);
        addresses << ReplyToRow(*reply)->address;
    }
    EXPECT_EQ(addresses, QStringList({"127.0.0.2", "127.0.0.9", "127.0.0.1"}));

    // A word, an address of three parts and an empty value must each make start fail. Each gets a
    // fresh process object, apart from the one running above.
    for (const char* bad : {"name=x,ip=cam", "name=x,ip=127.0.0", "name=x,ip="})
        EXPECT_FALSE(SimDeviceProcess().start({QString::fromLatin1(bad)})) << bad;
}
