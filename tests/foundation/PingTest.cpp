/*
 * Tests the ping code first on packets built in memory, then on the loopback address. The helpers
 * put IP and ICMP bytes together by hand, so ClassifyAnswer can be given replies, foreign packets
 * and damaged ones without a socket. An answer counts as ours by its identifier, which sits in the
 * ICMP header of a reply but in the quoted request of an unreachable message. The live tests use
 * CPing, IcmpPing and TcpPing, and the ICMP one is skipped where the system allows no such socket.
 */
#include "common/IcmpSockets.h"
#include "foundation/Ping.h"
#include "foundation/PingPacket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using icmp::Answer;

namespace {

std::vector<uint8_t> IpHeader(uint8_t ihlWords = 5) {
    std::vector<uint8_t> header(ihlWords * 4u, 0);
    // The high half of the byte is the IP version, the low half the header length in 4-byte words:
    // 5 gives 0x45 and 20 bytes, 6 gives 24 bytes with options.
    header[0] = static_cast<uint8_t>(0x40 | ihlWords);
    header[9] = IPPROTO_ICMP;
    return header;
}

// The identifier goes in high byte first. The checksum in bytes 2 and 3 stays zero, so the cases
// below expect ClassifyAnswer to judge without it.
std::vector<uint8_t> Icmp(uint8_t type, uint16_t identifier, std::vector<uint8_t> tail = {}) {
    std::vector<uint8_t> message(8 + tail.size(), 0);
    message[0] = type;
    message[4] = static_cast<uint8_t>(identifier >> 8);
    message[5] = static_cast<uint8_t>(identifier);
    std::copy(tail.begin(), tail.end(), message.begin() + 8);
    return message;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "Destination unreachable" quoting the IP header and first 8 bytes of an echo with that identifier.
std::vector<uint8_t> Unreachable(uint16_t quotedIdentifier) {
    // The outer identifier is 0; the one that counts is at offset 20 + 8 + 20 + 4 = 52 of the 56
    // bytes.
    return Join(IpHeader(), Icmp(icmp::kDestinationUnreachable, 0, Join(IpHeader(), Icmp(icmp::kEchoRequest, quotedIdentifier))));
}

}  // namespace

TEST(PingPacket, ChecksumFollowsRfc1071) {
    const uint8_t sample[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    // The 16-bit words add up to 0x2ddf0; folding the carry gives 0xddf0 + 2 = 0xddf2, and its
    // complement is 0x220d.
    EXPECT_EQ(icmp::InternetChecksum(sample, sizeof sample), 0x220d);
    const uint8_t odd[] = {0x01};
    // An odd last byte is padded with a zero on its right: 0x0100, complement 0xfeff.
    EXPECT_EQ(icmp::InternetChecksum(odd, 1), 0xfeff);
}

TEST(PingPacket, EchoRequestCarriesTickAndFill) {
    const auto packet = icmp::BuildEchoRequest(0x1234, 0, icmp::TickPayload(0xa1b2c3d4, 32));
    // 8 bytes of ICMP header, 4 of tick and 32 of fill; the tick is stored high byte first, from
    // 0xa1 at 8 to 0xd4 at 11.
    ASSERT_EQ(packet.size(), 8u + 4u + 32u);
    EXPECT_EQ(packet[0], icmp::kEchoRequest);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[4], 0x12);
    EXPECT_EQ(packet[5], 0x34);
    EXPECT_EQ(packet[8], 0xa1);
    EXPECT_EQ(packet[11], 0xd4);
    EXPECT_EQ(packet.back(), 'E');
    EXPECT_EQ(icmp::InternetChecksum(packet.data(), packet.size()), 0);  // a valid checksum sums to zero
}

TEST(PingPacket, JudgesWhatComesBack) {
    const uint16_t ours = 0x4242;
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        bool withIpHeader;
        Answer expected;
    } cases[] = {
        {"echo reply", Join(IpHeader(), Icmp(icmp::kEchoReply, ours)), true, Answer::EchoReply},
        {"echo reply after IP options", Join(IpHeader(6), Icmp(icmp::kEchoReply, ours)), true, Answer::EchoReply},
        {"echo reply on a datagram socket", Icmp(icmp::kEchoReply, ours), false, Answer::EchoReply},
        {"another process's reply", Join(IpHeader(), Icmp(icmp::kEchoReply, 0x1111)), true, Answer::Foreign},
        {"destination unreachable", Unreachable(ours), true, Answer::Unreachable},
        {"unreachable for another process", Unreachable(0x1111), true, Answer::Foreign},
        {"unreachable quoting too little", Join(IpHeader(), Icmp(icmp::kDestinationUnreachable, 0, IpHeader())), true,
         Answer::Foreign},
        {"our own request looped back", Join(IpHeader(), Icmp(icmp::kEchoRequest, ours)), true, Answer::Other},
        {"short packet", Join(IpHeader(), {0, 0, 0, 0}), true, Answer::TooShort},
        {"header length beyond the packet", Join(IpHeader(), Icmp(icmp::kEchoReply, ours)), true, Answer::TooShort},
        {"not IPv4", Join({0x65}, Icmp(icmp::kEchoReply, ours)), true, Answer::TooShort},
        {"empty", {}, false, Answer::TooShort},
    };
    // The index must follow the case if rows are added above it, and the array is not const
    // because of this write.
    cases[9].packet[0] = 0x4f;  // 60-byte IP header in a 28-byte packet
    for (const Case& c : cases)
        EXPECT_EQ(icmp::ClassifyAnswer(c.packet.data(), c.packet.size(), c.withIpHeader, ours), c.expected) << c.name;
}

// There is no check for an allowed socket here, so the refusal has to come before one is needed.
TEST(Ping, RefusesDataBelowEightBytes) {
    CPing ping;
    PingReply reply;
    EXPECT_EQ(ping.Ping2("127.0.0.1", reply, 1000, 7), 0);
    EXPECT_EQ(ping.LastError(), ENOBUFS);
}

TEST(Ping, LoopbackAnswers) {
    if (!CanOpenIcmpSocket()) GTEST_SKIP() << "neither ICMP datagram nor raw sockets are allowed here";
    EXPECT_EQ(IcmpPing("127.0.0.1", 1000), 1);
    CPing ping;
    PingReply reply;
    ASSERT_EQ(ping.Ping2("127.0.0.1", reply, 1000, 32), 1) << ping.LastError();
    // The address is reported in network byte order, hence htonl.
    EXPECT_EQ(reply.address, htonl(INADDR_LOOPBACK));
}

// The TCP check counts an accepted and a refused connection as an answer (the host is there);
// an address that does not resolve or a port that cannot be is none.
TEST(Ping, TcpPingHearsAcceptedAndRefusedConnections) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    EXPECT_EQ(TcpPing("127.0.0.1", listening.serverPort(), 1000), 1);
    // Read before close, because a server that has stopped listening reports port 0. Should
    // another program take the port meanwhile, the answer is still 1.
    const quint16 closedPort = listening.serverPort();
    listening.close();
    EXPECT_EQ(TcpPing("127.0.0.1", closedPort, 1000), 1);
    EXPECT_EQ(TcpPing("", closedPort, 1000), 0);
    EXPECT_EQ(TcpPing("127.0.0.1", 0, 1000), 0);
}
