#include "sdk/media/ThreadReaper.h"

#include <memory>

ThreadReaper& ThreadReaper::Instance() {
    static ThreadReaper reaper;
    return reaper;
}

ThreadReaper::~ThreadReaper() { WaitAll(); }

void ThreadReaper::Reap(Finish finish) {
    if (!finish) return;
    std::thread ended;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending.push_back(std::move(finish));
        if (m_running) return;
        m_running = true;
        ended = std::move(m_worker);  // the last worker found nothing more and is on its way out
        m_worker = std::thread([this] { Run(); });
    }
    if (ended.joinable()) ended.join();
}

void ThreadReaper::RunBeside(std::function<void()> work) {
    auto thread = std::make_shared<std::thread>(std::move(work));
    Reap([thread] { thread->join(); });
}

void ThreadReaper::WaitAll() {
    for (;;) {
        std::thread worker;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_worker.get_id() == std::this_thread::get_id()) return;
            m_idle.wait(lock, [this] { return !m_running; });
            if (!m_worker.joinable()) return;
            worker = std::move(m_worker);
        }
        // Something handed over meanwhile started a new worker: the next round waits for it.
        worker.join();
    }
}

void ThreadReaper::Run() {
    for (;;) {
        Finish finish;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_pending.empty()) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            finish = std::move(m_pending.front());
            m_pending.pop_front();
        }
        finish();
        finish = nullptr;  // the last owner of what it ended: it goes here, not on the caller's thread
    }
}
