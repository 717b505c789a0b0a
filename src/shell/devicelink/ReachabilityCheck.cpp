/*
 * Runs an endless exchange between two threads. Run, on the worker thread, waits for a signal,
 * checks the target or rests, and posts the result; OnPingResult applies it, stores the next
 * target and signals again, so no more than one check is under way. The target, m_signalled and
 * m_run are shared under m_mutex, and a pass that fails to post or to signal would end the
 * exchange.
 */
#include "shell/devicelink/ReachabilityCheck.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "foundation/Ping.h"
#include "foundation/TGlobal.h"
#include "platform/CodePage.h"
#include "platform/Messages.h"
#include "platform/Trace.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/startup/CVantrelApp.h"
#include "trees/TVelTree.h"
#include "trees/TreeRules.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr size_t kMaxAddressBytes = 255;

ReachabilityCheck::EchoFn& DefaultEcho() {
    static ReachabilityCheck::EchoFn echo = &ReachabilityCheck::SystemEcho;
    return echo;
}

uint32_t SteadyTickMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

ReachabilityCheck::ReachabilityCheck(QObject* frame) : ReachabilityCheck(frame, Options()) {}

ReachabilityCheck::ReachabilityCheck(QObject* frame, Options options) : m_frame(frame), m_options(std::move(options)) {
    // The process-wide echo is copied here, so a later SetDefaultEcho does not reach a check that
    // already exists.
    if (!m_options.echo) m_options.echo = DefaultEcho();
    if (!m_options.tickMs) m_options.tickMs = &SteadyTickMs;
    if (!m_options.intervalSeconds) m_options.intervalSeconds = [] { return App().m_sysConfig.ping_interval; };
}

void ReachabilityCheck::Start() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_thread.joinable() || !m_run) return;
    m_thread = std::thread([this] { Run(); });
}

ReachabilityCheck::~ReachabilityCheck() { Stop(); }

void ReachabilityCheck::SetDefaultEcho(EchoFn echo) { DefaultEcho() = echo ? std::move(echo) : &SystemEcho; }

bool ReachabilityCheck::SystemEcho(const std::string& address, int port) {
    if (!IcmpAvailable()) {
        static std::once_flag told;
        std::call_once(told, [] { VTRACE("ICMP may not be sent by this user: devices are checked by TCP connection\n"); });
        return TcpPing(address.c_str(), port, kEchoTimeoutMs) == 1;
    }
    if (IcmpPing(address.c_str(), kEchoTimeoutMs) == 1) return true;
    CPing ping;
    PingReply reply;
    return ping.Ping2(address.c_str(), reply, kEchoTimeoutMs, 32) == 1;
}

void ReachabilityCheck::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Changed under the lock, so that Run cannot test m_run, miss this wake-up and then sleep
        // on.
        m_run = false;
        m_wake.notify_all();
    }
    // Joined after the lock is released: Run needs the mutex to come back from an echo or a wait,
    // and holding it here would deadlock.
    if (m_thread.joinable()) m_thread.join();
}

uint32_t ReachabilityCheck::TargetId() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_targetId;
}

void ReachabilityCheck::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_signalled || !m_run; });
        if (!m_run) break;
        m_signalled = false;
        bool reachable = false;
        if (m_hasTarget) {
            // Copied because the lock is dropped for the echo, which may block for its whole
            // time-out; the UI thread can take the mutex meanwhile.
            const std::string address = m_address;
            const int port = m_port;
            lock.unlock();
            reachable = m_options.echo(address, port);
            lock.lock();
        } else if (m_wake.wait_for(lock, std::chrono::milliseconds(m_options.idleRestMs), [this] { return !m_run; })) {
            break;
        }
        // Posted after a rest as well, since OnPingResult is what looks for the next target; it
        // ignores the value when no target is set.
        PostMsg(m_frame, WM_PING_RESULT, reachable ? 1 : 0, 0);
    }
}

// Example: last check at 4294967000, now 704. The unsigned difference is 296 + 704 = 1000, so an
// interval of 1000 ms is just over.
bool ReachabilityCheck::IsDue(uint32_t lastCheckTick, uint32_t intervalMs, uint32_t now) {
    // The tick wraps after 49 days; the difference stays right across the wrap.
    return lastCheckTick == 0 || now - lastCheckTick >= intervalMs;
}

void ReachabilityCheck::OnPingResult(bool reachable) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_hasTarget && g_pDeviceCache) {
        // A target deleted meanwhile updates nothing.
        if (CIDevice* target = g_pDeviceCache->FindDevice(m_targetId)) ApplyAnswer(target, reachable);
    }
    const uint32_t now = m_options.tickMs();
    // A negative setting counts as 0, which makes every object due at each pass.
    const uint32_t intervalMs = static_cast<uint32_t>(std::max(0, m_options.intervalSeconds())) * 1000u;
    CIDevice* next = g_pDeviceCache ? g_pDeviceCache->FindFirstAfter(m_hasTarget ? m_targetId : 0, [&](CIDevice& object) {
        return IsDue(object.GetLastCheckTick(), intervalMs, now);
    }) : nullptr;
    if (!next) {
        ResetTarget();  // the thread rests; the next pass starts again from the lowest identifier
        return Signal();
    }
    m_hasTarget = true;
    m_targetId = next->GetUniqueID();
    m_address = WideToAnsi(next->GetIP()).substr(0, kMaxAddressBytes);
    m_port = next->GetPort();
    // Stamped when the check is handed out, not when it is answered. A tick of exactly 0 is stored
    // as 1, because 0 means never checked.
    next->SetLastCheckTick(now == 0 ? 1 : now);
    Signal();
}

// Called with m_mutex held, and that mutex is not recursive: nothing reached from here may call
// Start, Stop or TargetId on the same thread.
void ReachabilityCheck::ApplyAnswer(CIDevice* object, bool reachable) {
    const int code = reachable ? CAMERA_REACHABLE : CAMERA_UNREACHABLE;
    if (g_pDeviceTree) {
        g_pDeviceTree->UpdateCameraState(object, code);
    } else if (object->IsIPCamera()) {
        object->SetOnline(reachable ? 1 : 0);  // no tree to show it, but the flag still counts
    }
    // No earlier state is compared, so the sound is asked for at each failed check, not only when
    // the object goes off line.
    if (!reachable && object->GetProcOffline())
        GetAlarmOutputs().PlayAlarmSound(object->GetSoundFile().toStdString(), object->GetRingTime());
}

void ReachabilityCheck::ResetTarget() {
    m_address.clear();
    m_port = 0;
    m_targetId = 0;
    m_hasTarget = false;
}

// The caller holds m_mutex, as for ResetTarget. The flag keeps the signal for a thread that is not
// waiting yet.
void ReachabilityCheck::Signal() {
    m_signalled = true;
    m_wake.notify_all();
}
