#pragma once
// The login values of a channel reached as a channel of an NVR (asked from the NVR by CGI
// at the last connect); the preview window's main-stream connection reuses them.
#include <cstdint>
#include <mutex>
#include <string>

struct NvrChannelLogin {
    std::string address;        // system code page
    int32_t port = 0;
    int32_t protocol = 0;
    uint16_t portValueB = 0;
    int32_t streamType = 0;
    uint8_t flagA = 0;
    uint8_t flagC = 0;
    int32_t reserved = 0;
    char userName[32] = {};
    char password[32] = {};
};

// One connect's NVR-channel login, filled on the stream's thread once the NVR answered and read on
// the user-interface thread; shared by the channel and that stream, so either may go first.
class NvrLoginBox {
public:
    void Set(const NvrChannelLogin& login) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_login = login;
    }
    NvrChannelLogin Get() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_login;
    }

private:
    mutable std::mutex m_lock;
    NvrChannelLogin m_login;
};
