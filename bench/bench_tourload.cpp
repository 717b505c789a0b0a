// Groups and tours under load, on four simulated recorders of 16 channels (sub streams of
// 352x288): a group of all 64 channels in a 64-window grid, held for a while, and a tour over
// four groups of 16 channels (one recorder each) cycling for minutes. Every window's pictures
// are watched: the time from a group's start until each of its windows has shown a picture, the
// longest gap between two pictures of a window while its group is shown (a stall is a gap of a
// second or more, or a window that never shows a picture during its dwell), and resident memory
// and the allocator's bytes in use at every return to the first group (both printed per cycle).
// A tour keeps the streams of the groups it took off the grid running, so memory is compared from
// the end of the first whole cycle on.
//   VANTREL_BENCH_CHANNELS (16): channels per recorder, so the big group holds four times as many
//     windows of its 64 (the smoke run's quick form uses fewer, which a busy machine can feed)
//   VANTREL_BENCH_SECONDS (60): how long the big group is held
//   VANTREL_BENCH_MINUTES (5): how long the tour cycles (it ends on a whole cycle)
//   VANTREL_BENCH_DWELL_S (10): each tour group's dwell
#include "bench_live_support.h"
#include "bench_registry.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PreviewSurface.h"
#include "platform/VideoSurface.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/IVideoGrid.h"

#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kDevices = 4;
constexpr int kMaxChannelsPerDevice = 16;
constexpr int kGridWindows = kDevices * kMaxChannelsPerDevice;
constexpr int kBigGroup = 1;        // every channel, in the 64-window layout
constexpr int kFirstTourGroup = 2;  // groups 2 to 5: one recorder each, 16 windows
constexpr qint64 kStallMs = 1000;

int DwellSeconds() { return std::max(1, bench::EnvInt("VANTREL_BENCH_DWELL_S", 10)); }
int ChannelsPerDevice() {
    return std::clamp(bench::EnvInt("VANTREL_BENCH_CHANNELS", kMaxChannelsPerDevice), 1, kMaxChannelsPerDevice);
}
int BigGroupWindows() { return kDevices * ChannelsPerDevice(); }

// Group 1 holds every channel (64 by default) and is no part of the tour; groups 2 to 5 hold one
// recorder's channels each and make up the tour.
bool AddGroups(const QString&) {
    return ExecuteSQL(QStringLiteral("update ChannelMng set ChnLinkType = 1, StreamType = 1")) &&
           ExecuteSQL(QStringLiteral("delete from GroupCHMng")) && ExecuteSQL(QStringLiteral("delete from GroupInfo")) &&
           ExecuteSQL(QStringLiteral("insert into GroupInfo (ID, GroupName, Layout, Circle, Delay) "
                                     "values (?, 'All channels', 64, 0, ?)"),
                      {kBigGroup, DwellSeconds()}) &&
           ExecuteSQL(QStringLiteral("insert into GroupInfo (ID, GroupName, Layout, Circle, Delay) "
                                     "select DevID + ? - 1, 'Recorder ' || DevID, 16, 1, ? from DevMng"),
                      {kFirstTourGroup, DwellSeconds()}) &&
           ExecuteSQL(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) "
                                     "select ?, ChannelID, DevID, (DevID - 1) * ? + ChNo - 1, 1 from ChannelMng"),
                      {kBigGroup, ChannelsPerDevice()}) &&
           ExecuteSQL(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) "
                                     "select DevID + ? - 1, ChannelID, DevID, ChNo - 1, 1 from ChannelMng"),
                      {kFirstTourGroup});
}

// The four recorders, each behind one simulated RTSP server; the rows point at them.
std::vector<std::unique_ptr<bench::SimDevice>> StartRecorders() {
    std::vector<std::unique_ptr<bench::SimDevice>> devices;
    for (int d = 1; d <= kDevices; ++d) {
        devices.push_back(std::make_unique<bench::SimDevice>(ChannelsPerDevice(), QStringLiteral("640x360")));
        if (!devices.back()->port() ||
            !ExecuteSQL(QStringLiteral("update DevMng set DevIP = '127.0.0.1', DevPort = ?, LoginName = 'admin', "
                                       "LoginPsw = 'bench' where DevID = ?"),
                        {devices.back()->port(), d}))
            return {};
    }
    return devices;
}

int ConnectedChannels() {
    std::vector<CIDevice*> connected;
    g_pDeviceCache->GetConnectedChannels(connected);
    return int(connected.size());
}

// The pictures of the first `windows` windows of the grid since the last Start.
class FrameWatch {
public:
    explicit FrameWatch(CVideoMngDlg& grid) : m_last(kGridWindows, -1) {
        m_clock.start();
        for (int i = 0; i < kGridWindows; ++i)
            QObject::connect(grid.GetWnd(i)->VideoArea(), &VideoSurface::frameArrived, [this, i] { OnFrame(i); });
    }
    void Start(int windows) {
        m_windows = windows;
        std::fill(m_last.begin(), m_last.end(), -1);
        m_started = m_clock.elapsed();
        m_allShownAfter = -1;
        m_longestGap = 0;
        m_frames = 0;
    }
    // Milliseconds from Start until every window had a picture; -1 while one has none.
    qint64 AllShownAfter() const { return m_allShownAfter; }
    // The longest gap between two pictures of a window, counting the time since its last one.
    qint64 LongestGap() const {
        qint64 longest = m_longestGap;
        for (int i = 0; i < m_windows; ++i)
            if (m_last[size_t(i)] >= 0) longest = std::max(longest, m_clock.elapsed() - m_last[size_t(i)]);
        return longest;
    }
    long Frames() const { return m_frames; }

private:
    void OnFrame(int window) {
        if (window >= m_windows) return;
        const qint64 now = m_clock.elapsed();
        qint64& last = m_last[size_t(window)];
        if (last >= 0) m_longestGap = std::max(m_longestGap, now - last);
        last = now;
        ++m_frames;
        if (m_allShownAfter < 0 && std::all_of(m_last.begin(), m_last.begin() + m_windows, [](qint64 t) { return t >= 0; }))
            m_allShownAfter = now - m_started;
    }

    QElapsedTimer m_clock;
    std::vector<qint64> m_last;
    int m_windows = 0;
    qint64 m_started = 0;
    qint64 m_allShownAfter = -1;
    qint64 m_longestGap = 0;
    long m_frames = 0;
};

// The program's pieces a tour needs: registry and live tree, a shown grid, the group panel.
struct TourScreen {
    TourScreen() {
        GetLiveViewHooks().userRight = [] { return kLiveViewRight; };
        live.Load();
        grid.resize(1280, 720);
        grid.ChangeLayout(16, 0);
        grid.show();
        SetTreeVideoGrid(&grid);
        panel.OnInitDialog();
    }
    ~TourScreen() {
        grid.StopAll();
        bench::WaitFor([] { return ConnectedChannels() == 0; }, 10000);
        SetTreeVideoGrid(nullptr);
    }
    BenchLiveTree live;
    CVideoMngDlg grid;
    CGroupTreeDlg panel;
};

double Mb(long kb) { return double(kb) / 1024.0; }

// What the program holds from the allocator, as opposed to what the allocator keeps from the system.
double HeapInUseMb() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
}

void PrintSeries(const char* what, const std::vector<double>& values) {
    std::printf("%s:", what);
    for (double value : values) std::printf(" %.1f", value);
    std::printf("\n");
}

void BM_Group64Held(benchmark::State& state) {
    const auto recorders = StartRecorders();
    if (recorders.empty()) return state.SkipWithError("the simulated recorders did not start");
    const int holdSeconds = std::max(1, bench::EnvInt("VANTREL_BENCH_SECONDS", 60));
    TourScreen screen;
    FrameWatch watch(screen.grid);
    DEV_GROUP group;
    if (!screen.panel.GetGroup(kBigGroup, group)) return state.SkipWithError("group 1 was not loaded");
    for (auto _ : state) {
        watch.Start(BigGroupWindows());
        screen.panel.StartScheme(group, 0);
        if (!bench::WaitFor([&] { return watch.AllShownAfter() >= 0; }, 60000)) {
            state.SkipWithError("a window of the big group showed no picture");
            break;
        }
        const double firstMs = double(watch.AllShownAfter());
        const long rssBefore = bench::ResidentKb();
        const double heapBefore = HeapInUseMb();
        const long framesBefore = watch.Frames();
        const double cpuBefore = bench::SelfCpuSeconds();
        bench::RunFor(holdSeconds * 1000);
        state.counters["all_shown_ms"] = firstMs;
        state.counters["pictures_per_stream_s"] = double(watch.Frames() - framesBefore) / (BigGroupWindows() * holdSeconds);
        state.counters["cores"] = (bench::SelfCpuSeconds() - cpuBefore) / holdSeconds;
        state.counters["longest_gap_ms"] = double(watch.LongestGap());
        state.counters["rss_start_mb"] = Mb(rssBefore);
        state.counters["rss_growth_mb"] = Mb(bench::ResidentKb() - rssBefore);
        state.counters["heap_growth_mb"] = HeapInUseMb() - heapBefore;
        state.SetIterationTime(firstMs / 1000.0);
        screen.panel.StopScheme(group);
        bench::WaitFor([] { return ConnectedChannels() == 0; }, 10000);
    }
}

void BM_TourOfFourGroups(benchmark::State& state) {
    const auto recorders = StartRecorders();
    if (recorders.empty()) return state.SkipWithError("the simulated recorders did not start");
    const qint64 runMs = qint64(std::max(0, bench::EnvInt("VANTREL_BENCH_MINUTES", 5))) * 60000;
    const qint64 cycleMs = qint64(kDevices) * (DwellSeconds() + 1) * 1000;
    TourScreen screen;
    FrameWatch watch(screen.grid);
    std::vector<double> firstPictures, rssAtCycle, heapAtCycle;
    qint64 longestGap = 0;
    int switches = 0, stalls = 0;
    for (auto _ : state) {
        if (!screen.panel.StartCycle()) {
            state.SkipWithError("the tour did not start");
            break;
        }
        watch.Start(ChannelsPerDevice());
        int shown = screen.panel.GetCurrentGroupId();
        QElapsedTimer run;
        run.start();
        for (;;) {
            bench::RunFor(20);
            const int now = screen.panel.GetCurrentGroupId();
            if (now == shown) {
                if (run.elapsed() > runMs + 2 * cycleMs + 60000) break;  // the tour stopped switching
                continue;
            }
            // The group just taken off: its first pictures and its longest gap.
            const qint64 gap = watch.LongestGap();
            firstPictures.push_back(double(watch.AllShownAfter()));
            if (watch.AllShownAfter() < 0 || gap >= kStallMs) ++stalls;
            longestGap = std::max(longestGap, gap);
            watch.Start(ChannelsPerDevice());
            shown = now;
            ++switches;
            if (now != kFirstTourGroup) continue;
            rssAtCycle.push_back(Mb(bench::ResidentKb()));
            heapAtCycle.push_back(HeapInUseMb());
            if (run.elapsed() >= runMs) break;
        }
        screen.panel.PreviewStop();
        if (rssAtCycle.empty()) {
            state.SkipWithError("the tour never came back to its first group");
            break;
        }
        state.SetIterationTime(bench::Median(firstPictures) / 1000.0);
    }
    const bool shownEverywhere = std::count(firstPictures.begin(), firstPictures.end(), -1.0) == 0;
    state.counters["switches"] = switches;
    state.counters["cycles"] = double(rssAtCycle.size());
    state.counters["all_shown_median_ms"] = bench::Median(firstPictures);
    state.counters["all_shown_max_ms"] =
        shownEverywhere && !firstPictures.empty() ? *std::max_element(firstPictures.begin(), firstPictures.end()) : -1;
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["stalls"] = stalls;
    state.counters["rss_first_cycle_mb"] = rssAtCycle.empty() ? 0 : rssAtCycle.front();
    state.counters["rss_last_cycle_mb"] = rssAtCycle.empty() ? 0 : rssAtCycle.back();
    state.counters["heap_first_cycle_mb"] = heapAtCycle.empty() ? 0 : heapAtCycle.front();
    state.counters["heap_last_cycle_mb"] = heapAtCycle.empty() ? 0 : heapAtCycle.back();
    PrintSeries("resident MB at each cycle's end", rssAtCycle);
    PrintSeries("heap in use MB at each cycle's end", heapAtCycle);
}

}  // namespace

BENCHMARK(BM_Group64Held)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_TourOfFourGroups)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, kDevices, ChannelsPerDevice(), AddGroups); }
