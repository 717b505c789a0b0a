/*
 * Keeps two tables under one mutex, event channels by login and alarm targets by stream, and
 * passes alarms from the first to the second. A channel's callback hands each record to Deliver,
 * which picks the streams with the same login and channel number and calls them after the lock is
 * released. Channels are likewise moved out of their table before they are stopped. Streams and
 * logins may be added in either order, since they meet only when an alarm arrives.
 */
#include "sdk/qmagraccess/QmEventHub.h"

#include "sdk/qmagraccess/DeviceEventChannel.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    // The length is bounded by N, so a field filled to its last byte without a terminating zero is
    // still read correctly.
    return std::string(field, strnlen(field, N));
}

// Channel codes are stream type + (channel number - 1) * 10; a camera's codes are 0 and 1.
int ChannelOfCode(int channelCode) { return channelCode >= 0 ? channelCode / 10 + 1 : 0; }

}  // namespace

QmEventHub& QmEventHub::Instance() {
    static QmEventHub hub;
    return hub;
}

QmEventHub::~QmEventHub() { CloseAll(); }

// Opening a login that already has a channel replaces it: the old channel is stopped before the
// new one starts.
void QmEventHub::OpenLogin(long loginHandle, const media::DeviceLoginInfo& info) {
    if (info.portB == 0) return;
    devevents::ChannelTarget target{FieldText(info.address), info.portB, FieldText(info.user),
                                    FieldText(info.password), 5000};
    std::unique_ptr<devevents::DeviceEventChannel> previous;
    devevents::DeviceEventChannel* channel = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Replaces the 5000 set above, read under the lock that guards it. A later SetWaitMs
        // therefore affects only channels opened after it.
        target.waitMs = m_waitMs;
        auto created = std::make_unique<devevents::DeviceEventChannel>(
            std::move(target), [this, loginHandle](const devevents::EventRecord& record) { Deliver(loginHandle, record); });
        channel = created.get();
        // For a new login the index operator makes an empty entry, so previous comes back null.
        previous = std::exchange(m_channels[loginHandle], std::move(created));
    }
    if (previous) previous->Stop();
    channel->Start();
}

void QmEventHub::CloseLogin(long loginHandle) {
    std::unique_ptr<devevents::DeviceEventChannel> channel;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_channels.find(loginHandle);
        if (found == m_channels.end()) return;
        channel = std::move(found->second);
        m_channels.erase(found);
    }
    // Joined outside the lock: the channel's thread may be waiting for it to deliver.
    channel->Stop();
}

void QmEventHub::AddStream(long loginHandle, long streamHandle, const media::DeviceLoginInfo& info) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Code 21 gives channel 21 / 10 + 1 = 3. Adding the same stream handle again overwrites its
    // target.
    m_streams[streamHandle] = StreamTarget{loginHandle, ChannelOfCode(info.channelCode), info.userValue, info.callback};
}

void QmEventHub::RemoveStream(long streamHandle) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_streams.erase(streamHandle);
}

void QmEventHub::CloseAll() {
    std::map<long, std::unique_ptr<devevents::DeviceEventChannel>> channels;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        channels.swap(m_channels);
        m_streams.clear();
    }
    for (auto& entry : channels) entry.second->Stop();
}

void QmEventHub::SetWaitMs(int waitMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waitMs = waitMs;
}

void QmEventHub::Deliver(long loginHandle, const devevents::EventRecord& record) {
    if (record.type != devevents::EventRecord::Type::Alarm) return;
    std::vector<std::pair<long, StreamTarget>> targets;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A stream without a callback is passed over here, so the loop below can call without a
        // check.
        for (const auto& [handle, target] : m_streams)
            if (target.loginHandle == loginHandle && target.channel == record.channel && target.callback)
                targets.emplace_back(handle, target);
    }
    // Each callback gets its own copy of the state: nothing it may keep points into a buffer
    // that the next record overwrites.
    for (const auto& [handle, target] : targets) {
        QmAlarmState state{static_cast<std::uint8_t>(record.channel), static_cast<std::uint8_t>(record.kind),
                           static_cast<std::uint8_t>(record.on ? 1 : 0), 0};
        target.callback(handle, devevents::AlarmMessageCode(record.kind), reinterpret_cast<std::intptr_t>(&state),
                        target.userValue);
    }
}
