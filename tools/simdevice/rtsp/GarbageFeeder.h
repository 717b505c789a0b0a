#pragma once
// Feeds the garbage streams of one RTSP server at a camera's rate from one thread: at each tick
// every stream whose pipeline exists gets its next picture (GarbageVideo) in its app source. One
// thread for every stream, not one each: a recorder of 64 channels serves 128 streams.
#include "GarbageVideo.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _GstElement GstElement;

class GarbageFeeder {
public:
    GarbageFeeder(std::uint64_t seed, int fps);
    ~GarbageFeeder();
    GarbageFeeder(const GarbageFeeder&) = delete;
    GarbageFeeder& operator=(const GarbageFeeder&) = delete;

    void start();
    void stop();  // waits for the thread and lets every source go

    // The app source of a stream's pipeline, just made; fed from its first picture (a keyframe's)
    // until forget(). Takes a reference of its own.
    void add(GstElement* source, std::uint64_t streamKey, const GarbageVideoShape& shape);
    void forget(GstElement* source);

private:
    struct Fed {
        GstElement* source;
        std::uint64_t streamKey;
        GarbageVideoShape shape;
        std::uint64_t next;  // the picture it gets next
    };
    void run();
    void feedAll();

    const std::uint64_t m_seed;
    const int m_fps;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<Fed> m_fed;
    std::thread m_thread;
};
