#pragma once
// One open Lorvane server connection: the event channel, the registered callback and what
// the device told about itself.
#include "sdk/lorvane/Lorvane.h"
#include "sdk/qmagraccess/DeviceEventChannel.h"

#include <memory>
#include <mutex>

class LorvaneServer {
public:
    LorvaneServer(std::intptr_t handle, devevents::ChannelTarget target);
    ~LorvaneServer();

    void Start();
    void Stop();
    void SetCallback(LorvaneServerMsgCallback callback, std::uint32_t userValue);
    void FillInfo(LorvaneServerInfo& info) const;

private:
    void OnRecord(const devevents::EventRecord& record);

    const std::intptr_t m_handle;
    const std::string m_address;
    const int m_port;
    mutable std::mutex m_lock;  // guards the fields below
    LorvaneServerMsgCallback m_callback = nullptr;
    std::uint32_t m_userValue = 0;
    std::string m_name;
    int m_channelCount = 0;
    int m_lastInfoType = 0;
    int m_lastChannel = 0;
    std::unique_ptr<devevents::DeviceEventChannel> m_channel;
};
