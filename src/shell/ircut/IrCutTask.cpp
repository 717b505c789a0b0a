/*
 * Runs the worker thread that brings cameras to the wanted IR-cut mode. Run waits, asks for the
 * targets, sleeps until SetTargets delivers them and then walks the list in TrackTrcutExec. One
 * mutex guards the flags and the target list, and the condition variable signals both new targets
 * and a stop. Shutdown sets the stop flag, wakes the worker from its wait or its socket call, and
 * joins it.
 */
#include "shell/ircut/IrCutTask.h"

#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "platform/CodePage.h"
#include "platform/Trace.h"
#include "shell/ircut/IrCutCamera.h"
#include "shell/ircut/TaskConfig.h"

#include <chrono>
#include <system_error>

IrCutTask::IrCutTask(std::function<void()> requestTargets, int firstWaitMs)
    : m_requestTargets(std::move(requestTargets)), m_firstWaitMs(firstWaitMs) {}

IrCutTask::~IrCutTask() { Shutdown(); }

int IrCutTask::StartIRcutTask(int wantedMode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running || m_stop) return 0;
    if (m_thread.joinable()) m_thread.join();  // the previous worker has finished its walk
    m_woken = false;
    try {
        m_thread = std::thread(&IrCutTask::Run, this, wantedMode);
    } catch (const std::system_error&) {
        return 0;
    }
    // Set while the mutex is still held: the new thread needs that mutex before it can go on, so
    // it cannot clear the flag before it is set here.
    m_running = true;
    return 1;
}

void IrCutTask::SetTargets(std::vector<DEVICE_INFO> targets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets = std::move(targets);
    m_woken = true;
    m_wake.notify_all();
}

void IrCutTask::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    m_waker.Wake();
    // Joined after the mutex is released, because the worker must take it to see the stop flag;
    // holding it here would deadlock.
    if (m_thread.joinable()) m_thread.join();
}

bool IrCutTask::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool IrCutTask::StopRequested() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

bool IrCutTask::WaitUnlessStopped(std::unique_lock<std::mutex>& lock, int timeoutMs) {
    // The timed wait ignores m_woken, so targets arriving early do not shorten it; a negative
    // time-out waits for them instead.
    if (timeoutMs >= 0) m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_stop; });
    else m_wake.wait(lock, [this] { return m_woken || m_stop; });
    return !m_stop;
}

void IrCutTask::Run(int wantedMode) {
    SocketWaker::Scope bound(m_waker);
    std::unique_lock<std::mutex> lock(m_mutex);
    // A worker ended by the stop flag stays "running", so no other one starts before the end.
    if (!WaitUnlessStopped(lock, m_firstWaitMs)) return;
    // Forgets targets delivered during the first wait, so the next wait ends only on a later
    // SetTargets or a stop.
    m_woken = false;
    // The callback runs unlocked, since an answer given within the call would take the same mutex
    // in SetTargets.
    lock.unlock();
    m_requestTargets();
    lock.lock();
    if (!WaitUnlessStopped(lock, -1)) return;
    lock.unlock();
    TrackTrcutExec(wantedMode);
    lock.lock();
    m_running = false;
}

void IrCutTask::TrackTrcutExec(int wantedMode) {
    std::vector<DEVICE_INFO> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The walk uses a copy, so the mutex is not held during slow network calls and Shutdown
        // can get through.
        targets = m_targets;
    }
    for (const DEVICE_INFO& target : targets) {
        if (StopRequested()) return;
        int mode = TaskConfig::kModeInside;
        // A camera that fails to answer is skipped. One that answers without a usable mode keeps
        // the preset 2, so it is set when 3 is wanted and skipped when 2 is.
        if (IrCutCamera::GetIRcutMode(target, &mode) != 0 || mode == wantedMode) continue;
        IrCutCamera::SetIRcutMode(target, wantedMode);
        VTRACE("TrackTrcutExec: ip=%s mode=%d\n", target.ip.c_str(), wantedMode);
    }
}

std::vector<DEVICE_INFO> IrCutTask::CollectTargets(TDeviceCache& cache) {
    std::vector<CIDevice*> objects;
    cache.GetAllDevices(0, objects);
    std::vector<DEVICE_INFO> targets;
    for (CIDevice* object : objects) {
        if (!object->IsOnline()) continue;
        targets.push_back({WideToAnsi(object->GetName()), WideToAnsi(object->GetIP()), object->GetHttpPort(),
                           WideToAnsi(object->GetUserName()), WideToAnsi(object->GetPassword())});
    }
    return targets;
}
