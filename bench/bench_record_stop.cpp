// What the UI thread waits when alarm recordings end together on a slow disk. N live streams from
// the simulated recorder record into files on a small ext4 file system of their own (a loop
// device); the main thread then ends each stream's alarm recording and closes the stream with the
// calls the UI thread makes when alarm recordings end (stop the recording, stop the stream), one
// after the other as one timer tick does. Two rounds, each on half the streams: the disk at its
// own speed, then a slow disk, made by freezing the file system for 200 ms of every 250 ms (a
// write or a flush then takes up to 200 ms, as on a disk that stalls). Reported per round: the
// median and longest single stop, the longest of each of its two calls, and the whole tick. Needs root (mount, loop device); prints why and ends otherwise.
//   build/bench/bench_record_stop [streams, default 64] [seconds recorded before the stops, default 3]
#include "bench_streams.h"
#include "common/FrozenDisk.h"
#include "sdk/media/ThreadReaper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace bench;
using namespace media;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Freezes the disk for 200 ms of every 250 ms while it lives.
class SlowDisk {
public:
    explicit SlowDisk(FrozenDisk& disk) : m_disk(disk) {
        m_thread = std::thread([this] {
            while (!m_stop) {
                m_disk.SetFrozen(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                m_disk.SetFrozen(false);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~SlowDisk() {
        m_stop = true;
        m_thread.join();
        m_disk.SetFrozen(false);
    }

private:
    FrozenDisk& m_disk;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Waits {
    std::vector<double> each, recordStop, streamStop;
    double tick = 0;
};

double Longest(const std::vector<double>& ms) { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }

// The table's row; returns the longest stop.
double Print(const char* what, Waits waits) {
    std::sort(waits.each.begin(), waits.each.end());
    if (waits.each.empty()) return 0;
    std::printf("| %s | %zu | %.2f | %.1f | %.1f | %.1f | %.1f |\n", what, waits.each.size(),
                waits.each[waits.each.size() / 2], waits.each.back(), Longest(waits.recordStop),
                Longest(waits.streamStop), waits.tick);
    return waits.each.back();
}

// Ends the alarm recording and closes the stream, as the UI thread does when one is overdue.
Waits StopAll(std::vector<std::unique_ptr<MediaStream>>& streams, std::size_t from, std::size_t to) {
    Waits waits;
    const Clock::time_point tick = Clock::now();
    for (std::size_t i = from; i < to; ++i) {
        const Clock::time_point start = Clock::now();
        streams[i]->stopRecordAnother();
        waits.recordStop.push_back(MsSince(start));
        const Clock::time_point streamStart = Clock::now();
        streams[i]->requestStop();
        waits.streamStop.push_back(MsSince(streamStart));
        waits.each.push_back(MsSince(start));
    }
    waits.tick = MsSince(tick);
    for (std::size_t i = from; i < to; ++i) {
        std::shared_ptr<MediaStream> stream(std::move(streams[i]));
        ThreadReaper::Instance().Reap([stream] { stream->stop(); });
    }
    return waits;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 64;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    FrozenDisk disk(dir.filePath("disk"));
    if (!disk.mounted()) {
        std::printf("bench_record_stop: needs root and a loop device for a disk of its own; not run\n");
        return 0;
    }
    SimDevice device(count, "352x288");
    if (device.port() == 0) {
        std::printf("bench_record_stop: the simulated recorder did not start\n");
        return 1;
    }
    std::vector<std::unique_ptr<MediaStream>> streams = StartLinkedStreams(device, count);
    for (int i = 0; i < count; ++i)
        streams[std::size_t(i)]->startRecordAnother(dir.filePath(QString("disk/alarm%1.avi").arg(i)).toStdString(), 3600);
    RunFor(seconds * 1000);

    std::printf("%d streams of 352x288 recording %d s, ended by the main thread one after the other\n\n", count, seconds);
    std::printf("| round | stops | median ms | longest ms | longest recording stop ms | longest stream stop ms | "
                "whole tick ms |\n|---|---|---|---|---|---|---|\n");
    const std::size_t half = std::size_t(count) / 2;
    Print("disk at its speed", StopAll(streams, 0, half));
    double longest = 0;
    {
        SlowDisk slow(disk);
        RunFor(600);  // writers now meet the frozen disk
        longest = Print("slow disk (frozen 200 ms of 250)", StopAll(streams, half, std::size_t(count)));
    }
    ThreadReaper::Instance().WaitAll();
    std::printf("\nlongest stop on the slow disk %.1f ms\n", longest);
    return 0;
}
