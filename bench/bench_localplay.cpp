// Local playback: four windows of the screen playing a 720p recording each, against the player
// library alone playing the same file into four bare surfaces of the windows' sizes, in turn in
// the same run (CPU of this process per stream-second, median of the rounds); and the record time
// bar, which repaints on every mouse move (its hover time follows the mouse): one whole paint with
// four rows of 288 recordings (a day of five-minute files per window) against the same paint of
// the empty bar. Last, a day of 288 recordings from the search bar's Search to the first picture
// in window 0, against the record searcher alone over the same tree plus the player library's
// open of the first file to its first picture on a bare surface (median of the paired rounds);
// the same with 10,000 empty files of the recorder's names beside the day's recordings.
//   VANTREL_BENCH_SECONDS (10) sets the recording's length, VANTREL_BENCH_ROUNDS (3) the rounds.
#include "bench_recording.h"
#include "devices/TDeviceCache.h"
#include "devices/TSearchFile.h"
#include "foundation/TGlobal.h"
#include "localplay/CLeftViewDlg.h"
#include "localplay/LocalPlayBar.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"

#include "Style/CCalendarWnd.h"
#include "foundation/MyMessageBox.h"
#include "localplay/CVideoRecordTimeCtrl.h"
#include "localplay/DockRecorder.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/VideoSurface.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

const Recording720& File() {
    static Recording720 file("127.0.0.1_554_CH01_10_00_00.avi", 10);
    return file;
}

_recfile_info_t RowFile() {
    _recfile_info_t f;
    f.colour = 0xFFA346;
    f.detail.start = {2026, 12, 14, 10, 0, 0};
    f.detail.end = {2026, 12, 14, 10, 0, std::uint8_t(File().seconds)};
    f.detail.recordType = 1;
    CopyRecField(f.detail.device, sizeof f.detail.device, "127.0.0.1_554");
    f.detail.channel = 1;
    CopyRecField(f.detail.path, sizeof f.detail.path, File().path.toUtf8().constData());
    return f;
}

// CPU of the screen's four windows playing their rows (one file each) to the end.
double ScreenCpu(TLocalPlayMngDlg& manager) {
    for (int row = 0; row < 4; ++row) {
        manager.TimeBar().ClearRow(row);
        manager.TimeBar().AddWndRecTimeRgn(row, RowFile());
    }
    const double start = SelfCpuSeconds();
    for (int row = 0; row < 4; ++row) manager.PlayWindow(row);
    WaitFor([&] {
        for (int row = 0; row < 4; ++row)
            if (manager.PlayDlg(row).m_bOpenFile) return false;
        return true;
    }, 600000);
    return SelfCpuSeconds() - start;
}

void CountEnd(int, int message, std::intptr_t, void* user) {
    if (message == QM_MSG_FILE_END) ++*static_cast<std::atomic<int>*>(user);
}

// CPU of the player library alone playing the file into four bare surfaces to the end.
double BareCpu(std::vector<std::unique_ptr<VideoSurface>>& surfaces) {
    std::atomic<int> ended{0};
    std::vector<int> ports;
    const double start = SelfCpuSeconds();
    for (auto& surface : surfaces) {
        int port = 0;
        if (QM_OpenRecFile(File().path.toUtf8().constData(), &port) != 0) continue;
        QM_SetMSGCallBack(port, &CountEnd, &ended);
        QM_Play(port, surface.get());
        ports.push_back(port);
    }
    WaitFor([&] { return ended.load() >= int(ports.size()); }, 600000);
    for (int port : ports) {
        QM_SetMSGCallBack(port, nullptr, nullptr);
        QM_Stop(port);
        QM_CloseRecFile(port);
    }
    return SelfCpuSeconds() - start;
}

void BM_FourWindowsPlaying(benchmark::State& state) {
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    TLocalPlayMngDlg manager;
    manager.resize(1920, 1080);
    manager.show();
    RunFor(200);
    std::vector<std::unique_ptr<VideoSurface>> surfaces;
    for (int i = 0; i < 4; ++i) {
        auto surface = std::make_unique<VideoSurface>();
        surface->resize(manager.PlayDlg(i).Video().size());
        surface->show();
        surfaces.push_back(std::move(surface));
    }
    const double streamSeconds = 4.0 * File().seconds;
    for (auto _ : state) {
        std::vector<double> ours, bare, ratios;
        for (int round = 0; round < EnvInt("VANTREL_BENCH_ROUNDS", 3); ++round) {
            ours.push_back(ScreenCpu(manager) / streamSeconds);
            bare.push_back(BareCpu(surfaces) / streamSeconds);
            ratios.push_back(bare.back() > 0 ? ours.back() / bare.back() : 0);
        }
        state.SetIterationTime(2 * File().seconds);
        state.counters["screen_cpu_per_stream_s"] = Median(ours);
        state.counters["bare_cpu_per_stream_s"] = Median(bare);
        state.counters["ratio"] = Median(ratios);
        state.counters["window_w"] = manager.PlayDlg(0).Video().width();
        state.counters["window_h"] = manager.PlayDlg(0).Video().height();
    }
    MyMessageBox::SetAnswerFunction({});
}
BENCHMARK(BM_FourWindowsPlaying)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

_recfile_info_t FiveMinutes(int index) {
    _recfile_info_t f;
    f.colour = 0xFFA346;
    const int start = index * 300;
    const int end = start + 299;
    f.detail.start = {2026, 12, 14, std::uint8_t(start / 3600), std::uint8_t(start / 60 % 60), std::uint8_t(start % 60)};
    f.detail.end = {2026, 12, 14, std::uint8_t(end / 3600), std::uint8_t(end / 60 % 60), std::uint8_t(end % 60)};
    return f;
}

void Repaint(benchmark::State& state, int filesPerRow, int level) {
    CVideoRecordTimeCtrl bar(nullptr, 1);
    bar.resize(1720, 140);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < filesPerRow; ++i) bar.AddWndRecTimeRgn(row, FiveMinutes(i));
    for (int i = 0; i < level; ++i) bar.ZoomStep(0);
    for (int row = 0; row < 4; ++row) bar.SetMarkerActive(row, true, false);
    for (auto _ : state) benchmark::DoNotOptimize(bar.Render());
}

void BM_TimeBar_Empty(benchmark::State& state) { Repaint(state, 0, int(state.range(0))); }
void BM_TimeBar_4x288(benchmark::State& state) { Repaint(state, 288, int(state.range(0))); }
BENCHMARK(BM_TimeBar_Empty)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeBar_4x288)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// A day of 288 five-minute recordings of channel 1 of "Dock" (127.0.0.1, port 554) on drive C of
// a program folder of its own. One short recording, copied and grown sparsely past the size
// below which the search reports nothing; beside them, on request, empty files with the
// recorder's names (one per second of the day), which the search reads and lists not.
struct RecordDay {
    QTemporaryDir programDir;
    QString dayFolder;
    explicit RecordDay(int emptyNames) {
        SetProgramDirOverride(programDir.path() + "/");
        ReloadDriveMap();
        dayFolder = programDir.filePath("C/VOV/Record/Normal/Dock(127.0.0.1_554)/2026_12_14/");
        QDir().mkpath(dayFolder);
        const QString first = dayFolder + "127.0.0.1_554_CH01_00_00_00.avi";
        fixtures::Recording recording;
        recording.width = 352;
        recording.height = 288;
        recording.pictures = 50;
        fixtures::WriteAvi(first, recording);
        const qint64 size = QFileInfo(first).size() + TSearchFile::kMinReportedSize;
        QFile(first).resize(size);
        for (int i = 1; i < 288; ++i) {
            const QString copy = dayFolder + QString::asprintf("127.0.0.1_554_CH01_%02d_%02d_00.avi", i / 12, i % 12 * 5);
            QFile::copy(first, copy);
        }
        for (int i = 0; i < emptyNames; ++i)
            QFile(dayFolder + QString::asprintf("127.0.0.1_554_CH01_%02d_%02d_%02d.avi", i / 3600, i / 60 % 60, i % 60))
                .open(QIODevice::WriteOnly | QIODevice::NewOnly);  // a recording's name stays as it is
    }
    ~RecordDay() {
        SetProgramDirOverride(QString());
        ReloadDriveMap();
    }
};

// Counts the found files as they reach the search bar on the UI thread.
struct ResultCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == MsgEvent::eventType() && static_cast<MsgEvent*>(event)->message() == WM_RECSEARCH_RESULT)
            ++count;
        return false;
    }
};

// The operator's side: the live tree holds the recorder and its channel; the side panel's copy of
// it gets the click.
struct SearchScreen {
    TDeviceCache cache;
    TVelTree tree;
    CIDevice* channel = nullptr;
    std::unique_ptr<TLocalPlayMngDlg> manager;
    SearchScreen() {
        SetGlobalDeviceCache(&cache);
        g_pDeviceTree = &tree;
        channel = InsertDockRecorder(tree).channel;
        manager = std::make_unique<TLocalPlayMngDlg>();
        manager->resize(1280, 800);
        manager->show();
        CLeftViewDlg& panel = manager->SidePanel();
        QTreeWidget& view = panel.Tree();
        for (QTreeWidgetItemIterator it(&view); *it; ++it)
            if ((*it)->text(0) == "Dock 1") panel.OnTreeClick(view.visualItemRect(*it).center());
        panel.SearchBar().Calendar().SetSelectedDate(CalDate{2026, 12, 14, 0, 0, 0});
    }
    ~SearchScreen() {
        manager.reset();
        g_pDeviceTree = nullptr;
        SetGlobalDeviceCache(nullptr);
    }
    // Search pressed, to window 0's first picture; every one of the day's files must have reached
    // the row (the copies share their creation second, so sorting the row folds them afterwards).
    double SearchToPictureMs() {
        TLocalPlayDlg& window = manager->PlayDlg(0);
        if (window.m_bOpenFile) window.CloseFile();
        ResultCounter results;
        manager->SidePanel().SearchBar().installEventFilter(&results);
        bool pictured = false;
        const auto arrival = QObject::connect(&window.Video(), &VideoSurface::frameArrived, [&] { pictured = true; });
        QElapsedTimer timer;
        timer.start();
        manager->SidePanel().SearchBar().OnSearch();
        WaitFor([&] { return pictured; }, 60000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(arrival);
        return pictured && results.count == 288 ? ms : -1;
    }
};

void CountResult(const SearchFileResult*, quintptr user) { ++*reinterpret_cast<std::atomic<int>*>(user); }

// The searcher alone over the same tree, then the first file opened to its first picture.
double SearcherAndOpenMs(const QString& firstFile, VideoSurface& surface) {
    std::atomic<int> found{0};
    QElapsedTimer timer;
    timer.start();
    TSearchFile search;
    search.SetSearchCB(&CountResult, reinterpret_cast<quintptr>(&found));
    SearchCondition condition;
    condition.MatchMode = 1;
    condition.SearchText = "127.0.0.1_554";
    condition.Channel = 1;
    condition.Day = "2026_12_14";
    condition.Drives = "C";
    condition.WindowIndex = 0;
    search.DoSearch(&condition);
    WaitFor([&] { return !search.IsRunning(); }, 60000);
    int port = 0;
    if (found.load() != 288 || QM_OpenRecFile(firstFile.toUtf8().constData(), &port) != 0) return -1;
    bool pictured = false;
    const auto arrival = QObject::connect(&surface, &VideoSurface::frameArrived, [&] { pictured = true; });
    QM_Play(port, &surface);
    WaitFor([&] { return pictured; }, 60000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(arrival);
    QM_Stop(port);
    QM_CloseRecFile(port);
    return ms;
}

void BM_SearchToFirstPicture(benchmark::State& state) {
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    RecordDay day(int(state.range(0)));
    SearchScreen screen;
    RunFor(200);
    VideoSurface surface;
    surface.resize(screen.manager->PlayDlg(0).Video().size());
    surface.show();
    for (auto _ : state) {
        std::vector<double> ours, bare, ratios;
        for (int round = 0; round < 5; ++round) {
            ours.push_back(screen.SearchToPictureMs());
            bare.push_back(SearcherAndOpenMs(day.dayFolder + "127.0.0.1_554_CH01_00_00_00.avi", surface));
            ratios.push_back(bare.back() > 0 && ours.back() > 0 ? ours.back() / bare.back() : 0);
        }
        state.SetIterationTime(1);
        state.counters["search_to_picture_ms"] = Median(ours);
        state.counters["searcher_and_open_ms"] = Median(bare);
        state.counters["ratio"] = Median(ratios);
    }
    MyMessageBox::SetAnswerFunction({});
}
BENCHMARK(BM_SearchToFirstPicture)->Arg(0)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QM_Initial();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
