#pragma once
// Whether this process may send ICMP echoes at all: through a datagram socket when its group is
// inside net.ipv4.ping_group_range, or a raw socket with CAP_NET_RAW (root).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline bool CanOpenIcmpSocket() {
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            close(fd);
            return true;
        }
    }
    return false;
}
