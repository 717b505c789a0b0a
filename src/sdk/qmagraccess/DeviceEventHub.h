#pragma once
// The devices' event channels, shared: one connection per device (address, HTTP port and
// credentials), whoever needs it: a QMAGRAccess login, a stream of either library whose record
// carries a message callback, or the program's watch over an armed device with nothing open.
// Each holder subscribes; the connection opens with the first subscription and closes with the
// last. An alarm goes to every subscription for its channel through its callback, with the
// subscription's handle and user value, once per user value: a channel watched both by its
// stream and by the arming watch hears each alarm once. One hub per process; thread-safe.
#include "sdk/media/DeviceLoginInfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace devevents {
class DeviceEventChannel;
struct EventRecord;
}  // namespace devevents

// Where a device reports its alarms: its HTTP port, with its own credentials.
struct EventSource {
    std::string address;
    int port = 0;  // 0: the device has none, and nothing is opened
    std::string user;
    std::string password;  // never traced

    static EventSource FromRecord(const media::DeviceLoginInfo& info, int port);
};

// Who hears a channel's alarms.
struct EventListener {
    int channel = 0;  // counted from 1; 0 hears nothing, it only keeps the connection open
    long handle = 0;  // handed back with each message
    std::uint32_t userValue = 0;
    media::DeviceMessageCallback callback = nullptr;
};

class DeviceEventHub {
public:
    static DeviceEventHub& Instance();
    ~DeviceEventHub();

    // A subscription identifier (never 0 and never reused), or 0 when the source has no port.
    long Subscribe(const EventSource& source, const EventListener& listener);
    // Forgets the subscription; the last one of a device closes its connection. It does not wait
    // for the connection's thread (a host-name lookup may hold it): a callback already under way
    // may still finish after the return.
    void Unsubscribe(long subscription);

    // A stream's subscription, kept under the stream's handle: its channel is that of the
    // record's channel code, its callback and user value those of the record.
    void AttachStream(long streamHandle, const EventSource& source, const media::DeviceLoginInfo& info);
    void DetachStream(long streamHandle);

    // Closes every connection and waits for all their threads, closed ones included.
    void CloseAll();
    void SetWaitMs(int waitMs);
    // Connections open (one per device with subscriptions), for tests and traces.
    int ConnectionCount();
    // True while the source's connection stands refused by the device (wrong credentials); it
    // then asks again once a minute.
    bool IsRefused(const EventSource& source);
    // What the source's connection does with each record it reads: an alarm goes to the
    // subscriptions of its channel. Public for tests and benchmarks, which play records of their own.
    void Deliver(const EventSource& source, const devevents::EventRecord& record);

private:
    struct Connection {
        std::unique_ptr<devevents::DeviceEventChannel> channel;
        int subscriptions = 0;
        // Who hears each channel's alarms, by channel and subscription: a record finds its
        // listeners without a walk of every subscription.
        std::map<int, std::map<long, EventListener>> listeners;
    };
    struct Subscription {
        std::string deviceKey;
        EventListener listener;
    };

    DeviceEventHub();
    void Deliver(const std::string& deviceKey, const devevents::EventRecord& record);
    // Asks a closed connection's thread to end and hands it to the reaper, which joins it.
    void Retire(std::unique_ptr<devevents::DeviceEventChannel> closed);

    std::mutex m_lock;
    std::map<std::string, Connection> m_connections;
    std::map<long, Subscription> m_subscriptions;
    std::map<long, long> m_streamSubscriptions;  // stream handle -> subscription
    long m_nextSubscription = 1;
    int m_waitMs = 5000;
};
