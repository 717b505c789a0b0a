#pragma once
// Keeps the on-line state of the registry's objects current: a thread of its own sends one ICMP
// echo (a TCP connection to the object's port where ICMP may not be sent) at a time to the current target and posts the answer to the main frame
// (WM_PING_RESULT, wParam 1 reachable); the frame hands it to OnPingResult on the UI thread,
// which updates the object (tree icon and on-line flag of an IP camera; the off-line sound when
// the object asks for it), picks the next target and wakes the thread. Objects are visited in
// ascending order of their unique identifiers, each at most once per ping interval; a pass
// without a due object makes the thread rest a second. An answer finds its object and the next
// target by identifier in the registry, so its cost does not grow with the installation.
#include "shell/frame/MainFrameEvents.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CIDevice;
class QObject;

class ReachabilityCheck : public MainFrameEvents {
public:
    // True when the address answered an echo; port is the object's own, for a check without ICMP.
    using EchoFn = std::function<bool(const std::string& address, int port)>;
    struct Options {
        EchoFn echo;                          // null: the process-wide echo (ICMP)
        std::function<uint32_t()> tickMs;     // null: a steady millisecond tick
        std::function<int()> intervalSeconds; // null: ping_interval of the local settings
        int idleRestMs = 1000;                // the rest after a pass without target
    };
    static constexpr int kEchoTimeoutMs = 1000;

    // frame receives WM_PING_RESULT. The thread starts with Start(), in the frame's service order.
    explicit ReachabilityCheck(QObject* frame);
    ReachabilityCheck(QObject* frame, Options options);
    // Stops and joins the thread; an echo under way ends within its time-outs first.
    ~ReachabilityCheck() override;

    void OnPingResult(bool reachable) override;
    // Starts the thread once; a stopped check stays stopped.
    void Start();
    void Stop();

    // The current target's unique identifier, 0 when none is set.
    uint32_t TargetId() const;

    // The program's echo: ICMP through the system's echo service, then once more over a raw
    // socket. Where this process may open no ICMP socket at all (an unprivileged user outside
    // net.ipv4.ping_group_range), a TCP connection to the port answers instead: without it every
    // device would show off line for want of a right. Tests that start the whole program may set
    // their own; null restores it.
    static void SetDefaultEcho(EchoFn echo);
    static bool SystemEcho(const std::string& address, int port);

    // Whether an object last checked at lastCheckTick (0: never) is due again at now.
    static bool IsDue(uint32_t lastCheckTick, uint32_t intervalMs, uint32_t now);

private:
    void Run();
    void ApplyAnswer(CIDevice* object, bool reachable);
    void ResetTarget();
    void Signal();

    QObject* m_frame;
    Options m_options;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_signalled = true;  // the first pass runs at once
    bool m_run = true;
    std::string m_address;  // at most 255 bytes
    int m_port = 0;
    uint32_t m_targetId = 0;
    bool m_hasTarget = false;
    std::thread m_thread;
};
