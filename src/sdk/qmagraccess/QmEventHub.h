#pragma once
// The event channels of the QMAGRAccess logins: a login opens its device's event channel
// (the device's HTTP port, credentials of the login), and each alarm that arrives goes to
// every stream started on that login for the alarm's channel, through the stream's message
// callback with the stream's user value. One hub per process; every call is thread-safe.
#include "sdk/media/DeviceLoginInfo.h"

#include <map>
#include <memory>
#include <mutex>

namespace devevents {
class DeviceEventChannel;
struct EventRecord;
}  // namespace devevents

class QmEventHub {
public:
    static QmEventHub& Instance();
    ~QmEventHub();

    // Opens the login's event channel to the record's address and HTTP port (port value B);
    // a record without an HTTP port opens none.
    void OpenLogin(long loginHandle, const media::DeviceLoginInfo& info);
    // Stops and joins the login's channel; its streams get no more alarms.
    void CloseLogin(long loginHandle);
    void AddStream(long loginHandle, long streamHandle, const media::DeviceLoginInfo& info);
    void RemoveStream(long streamHandle);
    void CloseAll();
    void SetWaitMs(int waitMs);

private:
    struct StreamTarget {
        long loginHandle;
        int channel;  // counted from 1
        std::uint32_t userValue;
        media::DeviceMessageCallback callback;
    };

    QmEventHub() = default;
    void Deliver(long loginHandle, const devevents::EventRecord& record);

    std::mutex m_lock;
    std::map<long, std::unique_ptr<devevents::DeviceEventChannel>> m_channels;
    std::map<long, StreamTarget> m_streams;
    int m_waitMs = 5000;
};
