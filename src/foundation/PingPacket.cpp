/*
 * Builds ICMP echo requests and sorts received datagrams by whether they answer one of ours.
 * BuildEchoRequest lays out the header byte by byte and finishes it with InternetChecksum, while
 * ClassifyAnswer steps over an optional IPv4 header, switches on the ICMP type and compares the
 * identifier. An unreachable error carries our identifier one level deeper, in the datagram it
 * quotes, so it goes through QuotesOurEcho. Multi-byte fields are handled high byte first on any
 * machine.
 */
#include "foundation/PingPacket.h"

namespace icmp {
namespace {

constexpr std::size_t kIcmpHeader = 8;
constexpr std::size_t kMinIpHeader = 20;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Length of the IPv4 header at p, or 0 when it is not one or does not fit.
std::size_t IpHeaderLength(const uint8_t* p, std::size_t length) {
    if (length < kMinIpHeader || (p[0] >> 4) != 4) return 0;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
    const std::size_t size = static_cast<std::size_t>(p[0] & 0x0f) * 4;
    return (size < kMinIpHeader || size > length) ? 0 : size;
}

// An error message quotes the IPv4 header and the first 8 bytes of the datagram it is about.
bool QuotesOurEcho(const uint8_t* quoted, std::size_t length, uint16_t identifier) {
    const std::size_t ipLength = IpHeaderLength(quoted, length);
    if (ipLength == 0 || length < ipLength + kIcmpHeader) return false;
    const uint8_t* echo = quoted + ipLength;
    return echo[0] == kEchoRequest && Read16(echo + 4) == identifier;
}

}  // namespace

uint16_t InternetChecksum(const uint8_t* data, std::size_t length) {
    // Carries collect in the upper half and are folded back at the end: 0x1FFFE becomes 0xFFFE + 1
    // = 0xFFFF, whose complement is 0.
    uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < length; i += 2) sum += Read16(data + i);
    // An odd last byte counts as the high half of a word, so 0x12 adds 0x1200.
    if (i < length) sum += static_cast<uint32_t>(data[i]) << 8;
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint16_t sequence, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> packet;
    packet.reserve(kIcmpHeader + payload.size());
    packet.resize(kIcmpHeader, 0);
    packet[0] = kEchoRequest;
    packet[4] = static_cast<uint8_t>(identifier >> 8);
    packet[5] = static_cast<uint8_t>(identifier);
    packet[6] = static_cast<uint8_t>(sequence >> 8);
    packet[7] = static_cast<uint8_t>(sequence);
    packet.insert(packet.end(), payload.begin(), payload.end());
    // Runs after the payload is in and while bytes 2 and 3 are still zero, as the sum covers both.
    const uint16_t checksum = InternetChecksum(packet.data(), packet.size());
    packet[2] = static_cast<uint8_t>(checksum >> 8);
    packet[3] = static_cast<uint8_t>(checksum);
    return packet;
}

std::vector<uint8_t> TickPayload(uint32_t tick, std::size_t dataSize) {
    std::vector<uint8_t> payload{static_cast<uint8_t>(tick >> 24), static_cast<uint8_t>(tick >> 16),
                                 static_cast<uint8_t>(tick >> 8), static_cast<uint8_t>(tick)};
    payload.insert(payload.end(), dataSize, 'E');
    return payload;
}

Answer ClassifyAnswer(const uint8_t* packet, std::size_t length, bool withIpHeader, uint16_t identifier) {
    std::size_t offset = 0;
    if (withIpHeader) {
        offset = IpHeaderLength(packet, length);
        if (offset == 0) return Answer::TooShort;
    }
    if (length < offset + kIcmpHeader) return Answer::TooShort;
    const uint8_t* message = packet + offset;
    const std::size_t messageLength = length - offset;
    switch (message[0]) {
    case kEchoReply:
        return Read16(message + 4) == identifier ? Answer::EchoReply : Answer::Foreign;
    case kDestinationUnreachable:
        // The length check above leaves at least 8 bytes, so this subtraction cannot wrap below
        // zero.
        return QuotesOurEcho(message + kIcmpHeader, messageLength - kIcmpHeader, identifier) ? Answer::Unreachable
                                                                                             : Answer::Foreign;
    default:
        return Answer::Other;
    }
}

}  // namespace icmp
