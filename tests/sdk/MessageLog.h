/*
 * Hands a stream a callback that appends each reported message to one locked list; the query
 * methods copy or count under the same lock, so a test can poll while messages still arrive.
 */
#pragma once
// Collects what a stream reports, from whatever thread it reports on.
#include "sdk/media/MediaTypes.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

struct ReportedMessage {
    int code;
    std::string text;
    std::uint32_t userValue;
};

class MessageLog {
public:
    media::MessageCallback callback() {
        // The lambda keeps a bare pointer to this log, so the log must outlive whatever can still
        // call it.
        return [this](int code, const std::string& text, std::uint32_t user) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back({code, text, user});
        };
    }
    std::vector<ReportedMessage> all() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }
    int count(int code) const {
        std::lock_guard<std::mutex> guard(m_lock);
        return int(std::count_if(m_messages.begin(), m_messages.end(), [&](auto& m) { return m.code == code; }));
    }
    std::vector<int> linkCodes() const {
        std::vector<int> codes;
        // Walks the copy that all() returns, because the lock is not recursive and all() takes it
        // itself.
        for (const auto& m : all())
            if (m.code <= media::MSG_LINK_CLOSED) codes.push_back(m.code);
        return codes;
    }

private:
    mutable std::mutex m_lock;
    std::vector<ReportedMessage> m_messages;
};
