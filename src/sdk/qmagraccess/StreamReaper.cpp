#include "sdk/qmagraccess/StreamReaper.h"

#include "sdk/media/MediaStream.h"

StreamReaper& StreamReaper::Instance() {
    static StreamReaper reaper;
    return reaper;
}

StreamReaper::~StreamReaper() { WaitAll(); }

void StreamReaper::Reap(std::shared_ptr<media::MediaStream> stream) {
    if (!stream) return;
    std::thread ended;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_streams.push_back(std::move(stream));
        if (m_running) return;
        m_running = true;
        ended = std::move(m_worker);  // the last worker found nothing more and is on its way out
        m_worker = std::thread([this] { Run(); });
    }
    if (ended.joinable()) ended.join();
}

void StreamReaper::WaitAll() {
    std::thread worker;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [this] { return !m_running; });
        worker = std::move(m_worker);
    }
    if (worker.joinable()) worker.join();
}

void StreamReaper::Run() {
    for (;;) {
        std::shared_ptr<media::MediaStream> stream;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_streams.empty()) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            stream = std::move(m_streams.front());
            m_streams.pop_front();
        }
        stream->stop();  // joins the stream's thread
        stream.reset();  // the last owner: the stream goes here, not on the caller's thread
    }
}
