#pragma once
// The text of a peer's address as servers tell clients apart by it ("127.0.0.2", "::1"); empty for
// a family other than IPv4 and IPv6.
#include <string>
#include <sys/socket.h>

std::string PeerAddressText(const sockaddr_storage& peer);
