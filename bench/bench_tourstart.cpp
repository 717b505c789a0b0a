// Starting a tour whose group holds 16 channels of the simulated device, from the tour's start
// until a picture has arrived in every one of the 16 windows, against 16 direct PlayChannel calls
// into the same windows of the same grid. The two run by turns in the same run; medians of
// VANTREL_BENCH_ROUNDS (7) rounds each; VANTREL_BENCH_CHANNELS (16) channels of the 16 windows are
// filled (the smoke run's quick form fills fewer, which a busy machine can feed).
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
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 16;
int Channels() { return std::clamp(bench::EnvInt("VANTREL_BENCH_CHANNELS", kWindows), 1, kWindows); }
std::unique_ptr<bench::SimDevice> g_device;

// The installation's one recorder becomes the simulated device; group 1 holds its channels
// for the administrator and is the only group of the tour.
bool PointAtSimDevice(const QString&) {
    g_device = std::make_unique<bench::SimDevice>(Channels(), "640x360");
    if (!g_device->port()) return false;
    return ExecuteSQL(QStringLiteral("update DevMng set DevIP = '127.0.0.1', DevPort = ?, LoginName = 'admin', "
                                     "LoginPsw = 'bench'"),
                      {g_device->port()}) &&
           ExecuteSQL(QStringLiteral("update ChannelMng set ChnLinkType = 1")) &&
           ExecuteSQL(QStringLiteral("update GroupInfo set Circle = (ID = 1), Layout = 16, Delay = 600")) &&
           ExecuteSQL(QStringLiteral("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) "
                                     "select 1, ChannelID, DevID, ChNo - 1, 1 from ChannelMng order by ChNo"));
}

class FrameCounts {
public:
    explicit FrameCounts(CVideoMngDlg& grid) : m_frames(size_t(Channels()), 0) {
        for (int i = 0; i < Channels(); ++i)
            QObject::connect(grid.GetWnd(i)->VideoArea(), &VideoSurface::frameArrived, [this, i] { ++m_frames[i]; });
    }
    void Reset() { std::fill(m_frames.begin(), m_frames.end(), 0); }
    bool EveryWindowShows() const {
        return std::all_of(m_frames.begin(), m_frames.end(), [](int n) { return n > 0; });
    }

private:
    std::vector<int> m_frames;
};

// Milliseconds from `start` until every window has shown a picture; -1 if one never did.
template <typename Start>
double TimeToPictures(FrameCounts& frames, Start start) {
    frames.Reset();
    QElapsedTimer timer;
    timer.start();
    start();
    if (!bench::WaitFor([&] { return frames.EveryWindowShows(); }, 60000)) return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

int ConnectedChannels() {
    std::vector<CIDevice*> connected;
    g_pDeviceCache->GetConnectedChannels(connected);
    return int(connected.size());
}

void BM_TourStartAgainstDirectPlay(benchmark::State& state) {
    const int asked = qEnvironmentVariableIntValue("VANTREL_BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 7;
    GetLiveViewHooks().userRight = [] { return kLiveViewRight; };
    BenchLiveTree live;
    live.Load();
    CVideoMngDlg grid;
    grid.resize(1280, 720);
    grid.ChangeLayout(16, 0);
    grid.show();
    SetTreeVideoGrid(&grid);
    CGroupTreeDlg panel;
    panel.OnInitDialog();
    std::vector<CIDevice*> channels;
    for (Recordset r = OpenRecordset(QStringLiteral("select ChannelID from ChannelMng order by ChNo")); !r.IsEOF(); r.MoveNext())
        channels.push_back(g_pDeviceCache->FindChannel(VariantToInt(r.Field(QStringLiteral("ChannelID")))));
    FrameCounts frames(grid);
    std::vector<double> tour, direct;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            tour.push_back(TimeToPictures(frames, [&] { panel.StartCycle(); }));
            panel.PreviewStop();
            bench::WaitFor([] { return ConnectedChannels() == 0; }, 10000);
            bench::RunFor(300);
            direct.push_back(TimeToPictures(frames, [&] {
                grid.ChangeLayout(16, 0);
                for (int i = 0; i < Channels(); ++i) grid.GetWnd(i)->PlayChannel(channels[size_t(i)]);
            }));
            grid.StopAll();
            bench::WaitFor([] { return ConnectedChannels() == 0; }, 10000);
            bench::RunFor(300);
        }
        if (std::count(tour.begin(), tour.end(), -1.0) || std::count(direct.begin(), direct.end(), -1.0)) {
            state.SkipWithError("a window showed no picture");
            break;
        }
        state.SetIterationTime(bench::Median(tour) / 1000.0);
    }
    state.counters["rounds"] = rounds;
    state.counters["tour_median_ms"] = bench::Median(tour);
    state.counters["direct_median_ms"] = bench::Median(direct);
    state.counters["ratio"] = bench::Median(direct) > 0 ? bench::Median(tour) / bench::Median(direct) : 0;
    SetTreeVideoGrid(nullptr);
    g_device.reset();
}

}  // namespace

BENCHMARK(BM_TourStartAgainstDirectPlay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, 1, Channels(), PointAtSimDevice); }
