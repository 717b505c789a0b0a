#include "GarbageFeeder.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>

namespace {

// A source whose pipeline takes nothing (prepared, not playing) holds at most this much; what
// comes meanwhile is left out, as a camera's pictures are for a client that does not read.
constexpr guint64 kMostQueuedBytes = 1 << 20;

}  // namespace

GarbageFeeder::GarbageFeeder(std::uint64_t seed, int fps) : m_seed(seed), m_fps(std::max(1, fps)) {}

GarbageFeeder::~GarbageFeeder() { stop(); }

void GarbageFeeder::start() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_thread.joinable()) return;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void GarbageFeeder::stop() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Fed& fed : m_fed) gst_object_unref(fed.source);
    m_fed.clear();
}

void GarbageFeeder::add(GstElement* source, std::uint64_t streamKey, const GarbageVideoShape& shape) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_fed.push_back(Fed{GST_ELEMENT(gst_object_ref(source)), streamKey, shape, 0});
}

void GarbageFeeder::forget(GstElement* source) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = std::find_if(m_fed.begin(), m_fed.end(), [&](const Fed& fed) { return fed.source == source; });
    if (it == m_fed.end()) return;
    gst_object_unref(it->source);
    m_fed.erase(it);
}

void GarbageFeeder::run() {
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::nanoseconds(1000000000LL / m_fps);
    Clock::time_point next = Clock::now();
    std::unique_lock<std::mutex> wait(m_lock);
    while (!m_stopping) {
        next += tick;
        // A feeder held up (a loaded machine) goes on from now rather than sending a burst.
        if (next < Clock::now()) next = Clock::now();
        if (m_wake.wait_until(wait, next, [this] { return m_stopping; })) break;
        feedAll();
    }
}

// Under m_lock: pushing does not block (the sources do not), so a forget waits one round at most.
void GarbageFeeder::feedAll() {
    const GstClockTime duration = GST_SECOND / static_cast<GstClockTime>(m_fps);
    for (Fed& fed : m_fed) {
        GstAppSrc* source = GST_APP_SRC(fed.source);
        const std::uint64_t index = fed.next++;
        if (gst_app_src_get_current_level_bytes(source) > kMostQueuedBytes) continue;
        std::vector<std::uint8_t> picture = GarbageAccessUnit(m_seed, fed.streamKey, index, fed.shape);
        GstBuffer* buffer = gst_buffer_new_memdup(picture.data(), picture.size());
        GST_BUFFER_PTS(buffer) = index * duration;
        GST_BUFFER_DURATION(buffer) = duration;
        // Ownership passes; a pipeline not yet or no longer playing drops it.
        gst_app_src_push_buffer(source, buffer);
    }
}
