// The remote player's four windows on local files. Four 720p recordings played at once in the
// player view of a 1920x1080 playback window, against `ffmpeg -i <file> -f null -` decoding the
// same four files at once, in turn in the same run (CPU per played stream-second, median of the
// paired rounds); the same on 1080p recordings, where the load question is whether every window
// keeps pace and stops at its end; and the finished list filled with 500 rows and emptied through
// "delete all", against a bare QTreeWidget filled with the same texts.
//   VANTREL_BENCH_SECONDS (10) sets the recordings' length, VANTREL_BENCH_ROUNDS (3) the rounds.
#include "bench_live_support.h"
#include "foundation/MyMessageBox.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CImageDlg.h"
#include "playback/CKVPlayerView.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "qmavplayer/PlayerFixtures.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

struct Recording {
    QTemporaryDir dir;
    QString path;
    int seconds = 0;
    Recording(int width, int height) {
        seconds = EnvInt("VANTREL_BENCH_SECONDS", 10);
        path = dir.filePath(QStringLiteral("127.0.0.1_554_CH01_10_00_00.avi"));
        fixtures::Recording recording;
        recording.width = width;
        recording.height = height;
        recording.pictures = seconds * fixtures::kFps;
        fixtures::WriteAvi(path, recording);
    }
};

struct Screen {
    QTemporaryDir folders;
    quaylet::CDlgPlayBackX window;
    Screen() {
        quaylet::g_strSkinPath = QStringLiteral(VANTREL_BINARY_DIR "/Skin/PlaybackX/");
        quaylet::ThePlaybackLanguageTable().Load(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTablePlayback.xml"));
        ::MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return 1; });
        window.SetFolders(folders.filePath("capture"), folders.filePath("clip"), folders.filePath("download"));
        window.OnInitDialog();
        window.setWindowState(Qt::WindowNoState);
        window.resize(1920, 1080);
        window.show();
        RunFor(200);
    }
    ~Screen() { ::MyMessageBox::SetAnswerFunction({}); }
    quaylet::CKVPlayerView& View() { return *window.PlayerView(); }
};

struct Played {
    double cpu = 0;
    double wallSeconds = 0;
    bool allEnded = false;
};

// The four windows play the file from its start until each has stopped at its end.
Played PlayFour(Screen& screen, const QString& path, int seconds) {
    quaylet::CKVPlayerView& view = screen.View();
    QElapsedTimer wall;
    wall.start();
    const double start = SelfCpuSeconds();
    for (int i = 0; i < 4; ++i) {
        view.SelectWindow(i);
        view.PlayLocalFile(path);
    }
    Played played;
    played.allEnded = WaitFor([&] {
        for (int i = 0; i < 4; ++i)
            if (!view.Window(i)->IsIdle()) return false;
        return true;
    }, seconds * 1000 * 6 + 30000);
    played.cpu = SelfCpuSeconds() - start;
    played.wallSeconds = wall.elapsed() / 1000.0;
    return played;
}

double FfmpegFour(const QString& path) {
    const std::vector<std::string> files(4, path.toStdString());
    return RunFfmpegs(files, {}, {"-f", "null", "-"}, [](const std::vector<QString>&) {});
}

void FourWindowsAgainstFfmpeg(benchmark::State& state, int width, int height) {
    const Recording file(width, height);
    Screen screen;
    const double streamSeconds = 4.0 * file.seconds;
    for (auto _ : state) {
        std::vector<double> ours, baseline, ratios, walls;
        bool allEnded = true;
        for (int round = 0; round < EnvInt("VANTREL_BENCH_ROUNDS", 3); ++round) {
            const Played played = PlayFour(screen, file.path, file.seconds);
            allEnded = allEnded && played.allEnded;
            ours.push_back(played.cpu / streamSeconds);
            walls.push_back(played.wallSeconds);
            baseline.push_back(FfmpegFour(file.path) / streamSeconds);
            ratios.push_back(baseline.back() > 0 ? ours.back() / baseline.back() : 0);
        }
        state.SetIterationTime(Median(walls));
        state.counters["ours_cpu_per_stream_s"] = Median(ours);
        state.counters["ffmpeg_cpu_per_stream_s"] = Median(baseline);
        state.counters["ratio"] = Median(ratios);
        state.counters["wall_s_per_round"] = Median(walls);
        state.counters["file_s"] = file.seconds;
        state.counters["all_ended"] = allEnded ? 1 : 0;
        state.counters["window_w"] = screen.View().Window(0)->width();
        state.counters["window_h"] = screen.View().Window(0)->height();
    }
}

void BM_FourWindows720p(benchmark::State& state) { FourWindowsAgainstFfmpeg(state, 1280, 720); }
BENCHMARK(BM_FourWindows720p)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FourWindows1080p(benchmark::State& state) { FourWindowsAgainstFfmpeg(state, 1920, 1080); }
BENCHMARK(BM_FourWindows1080p)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kRows = 500;

// 500 finished files on disk, listed through the view, then all deleted through the list's command.
void BM_FinishedList500(benchmark::State& state) {
    Screen screen;
    QTemporaryDir files;
    std::vector<QString> paths;
    for (int i = 0; i < kRows; ++i) paths.push_back(files.filePath(QStringLiteral("127.0.0.1_554_CH01_%1.avi").arg(i)));
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& path : paths) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        state.ResumeTiming();
        for (const QString& path : paths) screen.View().AddFinishedFile(path, 1);
        QCoreApplication::processEvents();
        screen.window.Downloaded()->OnCommand(quaylet::CDownLoadedDlg::kDeleteAll);
        QCoreApplication::processEvents();
        if (screen.window.Downloaded()->Count() != 0) state.SkipWithError("rows left after delete all");
    }
}
BENCHMARK(BM_FinishedList500)->Unit(benchmark::kMillisecond);

// Baseline: the same 500 rows of three texts into a bare QTreeWidget, then cleared.
void BM_BareTree500(benchmark::State& state) {
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.resize(600, 300);
    tree.show();
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            const QString name = QStringLiteral("127.0.0.1_554_CH01_%1.avi").arg(i);
            new QTreeWidgetItem(&tree, {name, QStringLiteral("0.0 MB"), QStringLiteral("/tmp/") + name});
        }
        QCoreApplication::processEvents();
        tree.clear();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BareTree500)->Unit(benchmark::kMillisecond);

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
