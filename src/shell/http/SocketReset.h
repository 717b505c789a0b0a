#pragma once
// Makes the close of a connection reset it rather than end it in order: whatever it was owed is
// given up anyway, and a flood's rate of orderly closes would cost the closing side their
// handshakes and time-wait states.
#include <sys/socket.h>

inline void ResetOnClose(int fd) {
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}
