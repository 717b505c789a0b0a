#pragma once
// ICMP echo packets: building a request and judging what comes back. Pure functions,
// so the judgement can be checked on crafted packets.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace icmp {

constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kDestinationUnreachable = 3;
constexpr uint8_t kEchoRequest = 8;

// Internet checksum (RFC 1071).
uint16_t InternetChecksum(const uint8_t* data, std::size_t length);

// Type 8, code 0, checksum, identifier, sequence, then the payload; all in network order.
std::vector<uint8_t> BuildEchoRequest(uint16_t identifier, uint16_t sequence, const std::vector<uint8_t>& payload);

// The payload our own echo carries: the 32-bit tick of building, then dataSize bytes of "E".
std::vector<uint8_t> TickPayload(uint32_t tick, std::size_t dataSize);

enum class Answer {
    EchoReply,    // the reply to our echo
    Unreachable,  // a router or the host reports our echo undeliverable
    Foreign,      // an echo reply or error that belongs to another sender
    TooShort,     // fewer bytes than the headers need
    Other,        // any other ICMP message (our own request seen on loopback, for example)
};

// Judges one received datagram. withIpHeader: a raw socket delivers the IPv4 header first,
// an ICMP datagram socket does not.
Answer ClassifyAnswer(const uint8_t* packet, std::size_t length, bool withIpHeader, uint16_t identifier);

}  // namespace icmp
