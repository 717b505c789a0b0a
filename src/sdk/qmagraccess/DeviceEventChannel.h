#pragma once
// A device's event channel: one TCP connection to the device's HTTP port that asks for
// "/event.cgi" with the device credentials and then reads event records for as long as the
// connection lasts (docs/device-protocol.md, "Device events"). Runs its own thread, connects
// again 1 s after any loss, but only a minute after the device refused the credentials (a device
// may lock an account that keeps trying, and asking again at once changes nothing), and stops and joins on Stop() or destruction; a blocked read is
// woken by shutting the socket down. RequestStop() only asks: a caller that must not wait (the
// thread may be inside a host-name lookup) asks, and leaves the join to ThreadReaper. The thread
// runs at a lower priority than the program's own threads (see kPriorityStepsBelowProgram).
#include "sdk/qmagraccess/DeviceEventRecord.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace devevents {

struct ChannelTarget {
    std::string address;
    int port = 0;
    std::string user;
    std::string password;  // never traced
    int waitMs = 5000;     // longest connect or header wait
};

class DeviceEventChannel {
public:
    // Called on the channel's thread for each hello and alarm record; it should be quick.
    using Handler = std::function<void(const EventRecord&)>;

    DeviceEventChannel(ChannelTarget target, Handler handler);
    ~DeviceEventChannel();
    DeviceEventChannel(const DeviceEventChannel&) = delete;
    DeviceEventChannel& operator=(const DeviceEventChannel&) = delete;

    void Start();
    // Asks the thread to end and wakes it; returns at once.
    void RequestStop();
    // RequestStop() and joins the thread.
    void Stop();

    // True while a connection is open and the device accepted the credentials.
    bool IsLinked() const { return m_linked; }
    // How many times the device accepted the connection (a reconnect makes it grow).
    int AcceptedCount() const { return m_accepted; }
    // True from a refusal of the credentials until the device accepts them.
    bool IsRefused() const { return m_refused; }
    // Records dropped as malformed or over-long since the start.
    int DroppedCount() const { return m_dropped; }

    // Silence after which a connection counts as lost: the device sends a ping every 5 s.
    static constexpr int kSilenceLimitMs = 15000;
    static constexpr int kRetryDelayMs = 1000;
    // The channel's thread runs this many nice steps below the thread that started it.
    static constexpr int kPriorityStepsBelowProgram = 10;
    // After a refusal; read from the program's clock (platform/WinTime.h), so tests can move it.
    static constexpr int kRefusedRetryDelayMs = 60000;

private:
    void Run();
    // One connection from connect to loss; false when the thread should stop.
    void RunConnection();
    int OpenSocket();
    bool SendRequest(int socket);
    bool ReadHeader(int socket, std::string& rest);
    void ReadRecords(int socket, const std::string& firstBytes);
    void HandleLines(LineReader& reader, const char* data, std::size_t size);
    void PublishSocket(int socket);
    void CloseSocket();
    bool WaitBeforeRetry();

    ChannelTarget m_target;
    Handler m_handler;
    std::thread m_thread;
    std::mutex m_lock;  // guards m_socket and m_stopping for the wake-up
    std::condition_variable m_wake;
    int m_socket = -1;
    bool m_stopping = false;
    std::atomic<bool> m_linked{false};
    std::atomic<bool> m_refused{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_dropped{0};
};

}  // namespace devevents
