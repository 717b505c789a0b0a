#pragma once
// The short-lived worker that brings every on-line camera to the wanted IR-cut mode. At most
// one runs at a time. It waits a moment, asks the UI thread for the list of cameras
// (requestTargets, which posts WM_IRCUT_REFRESH to the main frame; the main frame answers with
// SetTargets), then reads each camera's mode and sets the wanted one where it differs.
//
// The main frame owns one: StartIRcutTask from the timetable, SetTargets(CollectTargets(cache))
// on WM_IRCUT_REFRESH, Shutdown at shut-down (also done by the destructor).
#include "platform/SocketWaker.h"
#include "shell/ircut/IrCutTarget.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TDeviceCache;

class IrCutTask {
public:
    static constexpr int kFirstWaitMs = 5000;

    explicit IrCutTask(std::function<void()> requestTargets, int firstWaitMs = kFirstWaitMs);
    ~IrCutTask();
    IrCutTask(const IrCutTask&) = delete;
    IrCutTask& operator=(const IrCutTask&) = delete;

    // 1 when a worker was started for the mode; 0 while one still runs, after Shutdown, or
    // when no thread could be started.
    int StartIRcutTask(int wantedMode);
    // UI thread: the cameras for the waiting worker, which it walks next.
    void SetTargets(std::vector<DEVICE_INFO> targets);
    // Stops a running worker and joins it: a request under way ends at once (its socket is shut
    // down), so a camera that never answers or drips its answer holds up no shut-down. No worker
    // starts afterwards.
    void Shutdown();
    bool IsRunning() const;

    // Every on-line device and channel of the registry, in its order; a channel gives its
    // device's address, port and login.
    static std::vector<DEVICE_INFO> CollectTargets(TDeviceCache& cache);

private:
    void Run(int wantedMode);
    // Waits until woken or stopped (or the time is up when timeoutMs >= 0); false when stopped.
    bool WaitUnlessStopped(std::unique_lock<std::mutex>& lock, int timeoutMs);
    void TrackTrcutExec(int wantedMode);
    bool StopRequested() const;

    std::function<void()> m_requestTargets;
    int m_firstWaitMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_running = false;
    bool m_stop = false;
    std::vector<DEVICE_INFO> m_targets;
    SocketWaker m_waker;
    std::thread m_thread;
};
