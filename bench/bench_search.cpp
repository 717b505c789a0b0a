// The local record search over a record tree of 100,000 files: 50 devices with 2,000 files
// each in one day folder, of which 1,600 per device have the recorder's form and size. The
// baseline is find(1) over the same tree with the same tests (day folder, name pattern,
// size), run in the same process; both must find the same files.
#include "devices/TSearchFile.h"
#include "platform/Drives.h"
#include "platform/ProgramDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kDevices = 50;
constexpr int kFilesPerDevice = 2000;
// Must stay at least 200 below kFilesPerDevice, because BuildTree places its non-matching groups
// at offsets 0, 100 and 200 from here.
constexpr int kMatchingPerDevice = 1600;
const QString kDay = QStringLiteral("2024_05_01");

// Set by BuildTree and read by FindAll, so the tree must exist before either benchmark runs.
QString g_driveFolder;

// A sparse file of the given size: the tree costs no disk space.
bool MakeFile(const QString& path, off_t size) {
    // ftruncate extends the empty file to its length without writing data, which leaves a hole
    // instead of allocated blocks.
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ftruncate(fd, size) == 0;
    close(fd);
    return ok;
}

// Per device: 1,600 recordings, 200 too small to play, 100 with other endings, 100 other files.
bool BuildTree(const QString& programDir) {
    // The path is joined without a separator, so programDir has to end in a slash.
    g_driveFolder = programDir + "D";
    QFile ini(programDir + "Drives.ini");
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[Drives]\nD=%1\n").arg(g_driveFolder).toUtf8());
    // Closing flushes the buffered text to disk before the drive map is reloaded.
    ini.close();
    SetProgramDirOverride(programDir);
    ReloadDriveMap();
    for (int d = 0; d < kDevices; ++d) {
        const QString address = QStringLiteral("10.0.%1.%2").arg(d / 200).arg(d % 200 + 1);
        const QString folder = QStringLiteral("%1/VOV/Record/Normal/Cam%2(%3_554)/%4").arg(g_driveFolder).arg(d).arg(address, kDay);
        if (!QDir().mkpath(folder)) return false;
        for (int i = 0; i < kFilesPerDevice; ++i) {
            // Minute and second come from i, so names stay unique within a device: i = 1599 gives
            // channel 16 and 00_26_39.
            const QString stamp = QStringLiteral("%1_%2_%3_%4")
                                      .arg(i % 16 + 1, 2, 10, QChar('0'))
                                      .arg(i / 3600 % 24, 2, 10, QChar('0'))
                                      .arg(i / 60 % 60, 2, 10, QChar('0'))
                                      .arg(i % 60, 2, 10, QChar('0'));
            QString name = QStringLiteral("%1_554_CH%2.avi").arg(address, stamp);
            off_t size = 600000;
            // The highest range is tested first. Indexes 1800 to 1999 become notes, 1700 to 1799
            // get the .part ending, and 1600 to 1699 keep a valid name but are one byte under the
            // size limit.
            if (i >= kMatchingPerDevice + 200) name = QStringLiteral("note%1.txt").arg(i);
            else if (i >= kMatchingPerDevice + 100) name += QStringLiteral(".part");
            else if (i >= kMatchingPerDevice) size = TSearchFile::kMinReportedSize - 1;
            if (!MakeFile(folder + '/' + name, size)) return false;
        }
    }
    return true;
}

// Atomic so that the callback may count from whichever thread calls it; relaxed order is enough
// for a plain tally.
std::atomic<int64_t> g_found{0};
void CountFile(const SearchFileResult*, quintptr) { g_found.fetch_add(1, std::memory_order_relaxed); }

int64_t SearchAll() {
    // Reset for each iteration, otherwise the totals would add up and miss kExpected.
    g_found = 0;
    SearchCondition condition;
    condition.SearchText.clear();  // every device folder whose parenthesised text is an address
    condition.Day = kDay;
    condition.Drives = QStringLiteral("D");
    TSearchFile search;
    search.SetSearchCB(&CountFile, 1);
    // The condition and the search are locals, so the function polls until the search has stopped
    // before they go out of scope. The poll can add about 200 microseconds to a timing.
    search.DoSearch(&condition);
    while (search.IsRunning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return g_found.load();
}

// Depth 3 below Normal is device folder, day folder, file. find's +Nc means strictly more than N
// bytes, so passing the limit minus one accepts files of exactly the limit.
int64_t FindAll() {
    QProcess find;
    find.start(QStringLiteral("find"),
               {g_driveFolder + "/VOV/Record/Normal", "-mindepth", "3", "-maxdepth", "3", "-type", "f", "-path",
                "*/" + kDay + "/*", "-name", "*_CH[0-9][0-9]_[0-9][0-9]_[0-9][0-9]_[0-9][0-9].avi", "-size",
                QStringLiteral("+%1c").arg(TSearchFile::kMinReportedSize - 1)});
    // -1 lifts QProcess's default 30-second limit.
    find.waitForFinished(-1);
    // find prints one path per line, so newlines count files; if it cannot start, the result is 0
    // and the benchmark reports an error.
    return find.readAllStandardOutput().count('\n');
}

// 50 * 1600 = 80,000 files.
constexpr int64_t kExpected = int64_t(kDevices) * kMatchingPerDevice;

void BM_TSearchFile(benchmark::State& state) {
    int64_t found = 0;
    for (auto _ : state) found = SearchAll();
    // Only the last iteration's count is checked.
    if (found != kExpected) state.SkipWithError("the search did not find exactly the matching files");
    state.counters["files_in_tree"] = double(kDevices) * kFilesPerDevice;
    // The rate covers all 100,000 files examined per iteration, not just the matches.
    state.counters["files_per_s"] = benchmark::Counter(double(kDevices) * kFilesPerDevice, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["found"] = double(found);
}

void BM_Find(benchmark::State& state) {
    int64_t found = 0;
    for (auto _ : state) found = FindAll();
    if (found != kExpected) state.SkipWithError("find did not find the matching files");
    state.counters["files_per_s"] = benchmark::Counter(double(kDevices) * kFilesPerDevice, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["found"] = double(found);
}

// Wall time is used because the waiting thread's CPU time would leave out work done in find's own
// process.
BENCHMARK(BM_TSearchFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    // Built once, outside the timings, so both benchmarks read the same tree.
    if (!dir.isValid() || !BuildTree(dir.path() + "/")) {
        std::fprintf(stderr, "cannot build the record tree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
