// Start-up of the whole program, up to the shown main frame, with an installation of 1,000
// devices and 16,000 channels. Baseline in the same run: the same start-up on an installation
// without devices. Shut-down is not timed.
#include "devices/TDeviceCache.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/DbCreate.h"
#include "foundation/MyMessageBox.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include "bench_installation.h"
#include "bench_program.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

// Fills `dir` with a database and the listed files, then adds one user row. The insert's result is
// kept in a variable so that the shared connection is closed even when the insert fails.
bool PrepareInstallation(QTemporaryDir& dir, int devices) {
    if (!BuildBenchInstallation(dir, devices, kChannelsPerDevice,
                                {"LanTable.xml", "Table.xml", "Systemcfg.xml", "Verinfo.ini"}))
        return false;
    const bool userAdded = ExecuteSQL(QStringLiteral(
        "insert into UserList (UserName, UserPsw, UserRight, UserLevel) values ('admin', 'x', 32767, 1)"));
    Database::Shared().Close();
    return userAdded;
}

void StartUpToShownFrame(benchmark::State& state, QTemporaryDir& dir, int expectedObjects) {
    // Both benchmarks run in one process, so each points the program at its own installation
    // before its first start-up.
    SetProgramDirOverride(dir.path() + "/");
    ReloadDriveMap();
    const AppSeams seams = BenchAppSeams();
    for (auto _ : state) {
        CVantrelApp app(seams);
        if (!app.InitInstance({"vantrel", "--nosplash"}) || !app.GetMainWnd()->isVisible()) {
            state.SkipWithError("start-up failed");
            break;
        }
        // The device count and the closing of the frame stay out of the measured time.
        state.PauseTiming();
        std::vector<CIDevice*> all;
        app.m_pDeviceCache->GetAllDevices(0, all);
        // A lower bound, not an exact count: with 1000 expected, 999 objects fail, while the empty
        // installation expects 0 and passes with whatever is there.
        const bool loaded = int(all.size()) >= expectedObjects;
        // Set only around the close and cleared again, so the next iteration starts up with the
        // flag at 0.
        g_bCloseWithoutConfirm = 1;
        app.GetMainWnd()->close();
        app.ExitInstance();
        g_bCloseWithoutConfirm = 0;
        // The timer runs again before an error ends the loop: the library checks that order.
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("installation not loaded");
            break;
        }
    }
}

// Benchmark functions receive only the state, so main passes the directories through these
// pointers. They point at its locals, which outlive the run.
QTemporaryDir* g_large = nullptr;
QTemporaryDir* g_empty = nullptr;

void BM_StartupEmptyInstallation(benchmark::State& state) { StartUpToShownFrame(state, *g_empty, 0); }
void BM_StartupThousandDevices(benchmark::State& state) { StartUpToShownFrame(state, *g_large, kDevices); }

}  // namespace

// Wall-clock time counts here, so waits during start-up are included as well as CPU time.
BENCHMARK(BM_StartupEmptyInstallation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupThousandDevices)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Qt reads this when the application object is constructed, so it must be set first. No
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Answers message boxes with OK, so that none waits for a user during an unattended run.
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    QTemporaryDir large, empty;
    if (!PrepareInstallation(large, kDevices) || !PrepareInstallation(empty, 0)) {
        std::fprintf(stderr, "could not prepare the installations\n");
        return 1;
    }
    g_large = &large;
    g_empty = &empty;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
