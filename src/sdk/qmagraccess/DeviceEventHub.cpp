#include "sdk/qmagraccess/DeviceEventHub.h"

#include "sdk/qmagraccess/DeviceEventChannel.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/media/ThreadReaper.h"

#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Channel codes are stream type + (channel number - 1) * 10; a camera's codes are 0 and 1.
int ChannelOfCode(int channelCode) { return channelCode >= 0 ? channelCode / 10 + 1 : 0; }

// The password belongs to the key: a device whose password was changed gets a connection that
// logs in with the new one, while streams started with the old one keep theirs until they end.
std::string DeviceKey(const EventSource& source) {
    return source.address + '\n' + std::to_string(source.port) + '\n' + source.user + '\n' + source.password;
}

}  // namespace

EventSource EventSource::FromRecord(const media::DeviceLoginInfo& info, int port) {
    return EventSource{FieldText(info.address), port, FieldText(info.user), FieldText(info.password)};
}

DeviceEventHub& DeviceEventHub::Instance() {
    static DeviceEventHub hub;
    return hub;
}

// The reaper is made first so that it outlives the hub: the hub's last CloseAll waits on it.
DeviceEventHub::DeviceEventHub() { ThreadReaper::Instance(); }

DeviceEventHub::~DeviceEventHub() { CloseAll(); }

long DeviceEventHub::Subscribe(const EventSource& source, const EventListener& listener) {
    if (source.port <= 0 || source.port > 65535 || source.address.empty()) return 0;
    const std::string key = DeviceKey(source);
    devevents::DeviceEventChannel* opened = nullptr;
    long id = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        id = m_nextSubscription++;
        m_subscriptions[id] = Subscription{key, listener};
        Connection& connection = m_connections[key];
        if (listener.channel > 0 && listener.callback) connection.listeners[listener.channel][id] = listener;
        if (connection.subscriptions++ == 0) {
            devevents::ChannelTarget target{source.address, source.port, source.user, source.password, m_waitMs};
            connection.channel = std::make_unique<devevents::DeviceEventChannel>(
                std::move(target), [this, key](const devevents::EventRecord& record) { Deliver(key, record); });
            opened = connection.channel.get();
            // Started under the lock: a last Unsubscribe racing in cannot stop it before it ran.
            opened->Start();
        }
    }
    return id;
}

void DeviceEventHub::Unsubscribe(long subscription) {
    std::unique_ptr<devevents::DeviceEventChannel> closed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_subscriptions.find(subscription);
        if (found == m_subscriptions.end()) return;
        auto connection = m_connections.find(found->second.deviceKey);
        const int channel = found->second.listener.channel;
        m_subscriptions.erase(found);
        if (connection == m_connections.end()) return;
        auto listeners = connection->second.listeners.find(channel);
        if (listeners != connection->second.listeners.end()) {
            listeners->second.erase(subscription);
            if (listeners->second.empty()) connection->second.listeners.erase(listeners);
        }
        if (--connection->second.subscriptions > 0) return;
        closed = std::move(connection->second.channel);
        m_connections.erase(connection);
    }
    if (closed) Retire(std::move(closed));
}

// Often called on the UI thread: the thread is told to stop and the reaper joins it, since it may
// be inside a host-name lookup. The join must not happen under the hub's lock either: a thread
// that has just ended may still be on its way out of Deliver.
void DeviceEventHub::Retire(std::unique_ptr<devevents::DeviceEventChannel> closed) {
    closed->RequestStop();
    ThreadReaper::Instance().Reap(
        [channel = std::shared_ptr<devevents::DeviceEventChannel>(std::move(closed))] { channel->Stop(); });
}

void DeviceEventHub::AttachStream(long streamHandle, const EventSource& source, const media::DeviceLoginInfo& info) {
    const long id = Subscribe(source, EventListener{ChannelOfCode(info.channelCode), streamHandle, info.userValue,
                                                    info.callback});
    if (id == 0) return;
    long previous = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        previous = std::exchange(m_streamSubscriptions[streamHandle], id);
    }
    if (previous) Unsubscribe(previous);
}

void DeviceEventHub::DetachStream(long streamHandle) {
    long id = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_streamSubscriptions.find(streamHandle);
        if (found == m_streamSubscriptions.end()) return;
        id = found->second;
        m_streamSubscriptions.erase(found);
    }
    Unsubscribe(id);
}

void DeviceEventHub::CloseAll() {
    std::map<std::string, Connection> connections;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        connections.swap(m_connections);
        m_subscriptions.clear();
        m_streamSubscriptions.clear();
    }
    // Each is told at once and joined by the reaper, so they end together rather than in turn.
    for (auto& entry : connections)
        if (entry.second.channel) Retire(std::move(entry.second.channel));
    ThreadReaper::Instance().WaitAll();
}

void DeviceEventHub::SetWaitMs(int waitMs) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waitMs = waitMs;
}

int DeviceEventHub::ConnectionCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_connections.size());
}

bool DeviceEventHub::IsRefused(const EventSource& source) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_connections.find(DeviceKey(source));
    return found != m_connections.end() && found->second.channel && found->second.channel->IsRefused();
}

void DeviceEventHub::Deliver(const EventSource& source, const devevents::EventRecord& record) {
    Deliver(DeviceKey(source), record);
}

void DeviceEventHub::Deliver(const std::string& deviceKey, const devevents::EventRecord& record) {
    if (record.type != devevents::EventRecord::Type::Alarm) return;
    // Only the record's channel's listeners are looked at, so the lock is held for a lookup
    // however many subscriptions the program holds.
    std::vector<EventListener> targets;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto connection = m_connections.find(deviceKey);
        if (connection == m_connections.end()) return;
        auto listeners = connection->second.listeners.find(record.channel);
        if (listeners == connection->second.listeners.end()) return;
        for (const auto& [id, listener] : listeners->second) {
            const bool heard = std::any_of(targets.begin(), targets.end(),
                                           [&](const EventListener& t) { return t.userValue == listener.userValue; });
            if (!heard) targets.push_back(listener);
        }
    }
    // Each callback gets its own copy of the state: nothing it may keep points into a buffer
    // that the next record overwrites.
    for (const EventListener& target : targets) {
        QmAlarmState state{static_cast<std::uint8_t>(record.channel), static_cast<std::uint8_t>(record.kind),
                           static_cast<std::uint8_t>(record.on ? 1 : 0), 0};
        target.callback(target.handle, devevents::AlarmMessageCode(record.kind), reinterpret_cast<std::intptr_t>(&state),
                        target.userValue);
    }
}
