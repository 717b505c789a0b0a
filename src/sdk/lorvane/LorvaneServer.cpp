/*
 * Turns the records of a device event channel into the state and callbacks of one server
 * connection. OnRecord stores what the greeting and the motion alarms bring, and FillInfo copies
 * it out for callers. Both take m_lock, as does SetCallback, because records and requests may come
 * from different threads.
 */
#include "sdk/lorvane/LorvaneServer.h"

#include <algorithm>
#include <cstring>

namespace {

// At most N - 1 bytes are copied over zeros, so a 70-byte text in a 64-byte field keeps 63 and its
// terminator.
template <std::size_t N>
void CopyCut(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

LorvaneServer::LorvaneServer(std::intptr_t handle, devevents::ChannelTarget target)
    : m_handle(handle), m_address(target.address), m_port(target.port) {
    // The address and port were copied in the initializer list, since the target is moved away
    // here. The handler holds a plain this, so the channel must not deliver records after this
    // object is gone.
    m_channel = std::make_unique<devevents::DeviceEventChannel>(
        std::move(target), [this](const devevents::EventRecord& record) { OnRecord(record); });
}

LorvaneServer::~LorvaneServer() { Stop(); }

void LorvaneServer::Start() { m_channel->Start(); }

void LorvaneServer::Stop() { m_channel->Stop(); }

void LorvaneServer::SetCallback(LorvaneServerMsgCallback callback, std::uint32_t userValue) {
    // Both values change under one lock, so OnRecord never pairs a new callback with an old user
    // value.
    std::lock_guard<std::mutex> guard(m_lock);
    m_callback = callback;
    m_userValue = userValue;
}

void LorvaneServer::FillInfo(LorvaneServerInfo& info) const {
    // Saved because the clearing below also wipes the caller's size.
    const std::uint32_t size = info.size;
    std::memset(&info, 0, sizeof info);
    info.size = size;
    std::lock_guard<std::mutex> guard(m_lock);
    CopyCut(info.name, m_name);
    CopyCut(info.address, m_address);
    info.port = m_port;
    info.channelCount = m_channelCount;
    info.linked = m_channel->IsLinked() ? 1 : 0;
    info.lastInfoType = m_lastInfoType;
    info.lastChannel = m_lastChannel;
}

// Only the start of a motion alarm is a server message; the program asks for nothing else.
void LorvaneServer::OnRecord(const devevents::EventRecord& record) {
    LorvaneServerMsgCallback callback = nullptr;
    std::uint32_t userValue = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (record.type == devevents::EventRecord::Type::Hello) {
            m_name = record.name;
            m_channelCount = record.channels;
            return;
        }
        if (record.type != devevents::EventRecord::Type::Alarm || record.kind != devevents::AlarmKind::Motion ||
            !record.on)
            return;
        // Recorded even when no callback is registered, so FillInfo still reports it.
        m_lastInfoType = LORVANE_INFO_MOTION;
        m_lastChannel = record.channel;
        callback = m_callback;
        userValue = m_userValue;
    }
    // Called without the lock: the callback may read the server information.
    if (callback) callback(m_handle, LORVANE_INFO_MOTION, record.channel, 1, 0, userValue);
}
