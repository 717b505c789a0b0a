/*
 * Writes an IPv4 or IPv6 peer address as text, without its port.
 */
#include "platform/PeerAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

std::string PeerAddressText(const sockaddr_storage& peer) {
    // Zero-filled, so another family gives an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text, sizeof text);
    return text;
}
