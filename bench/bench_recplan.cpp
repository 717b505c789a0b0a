// OK of the recording-plan dialog moving every channel of 1,000 devices with 16 channels each
// (16,000 channels) from one plan to the other: the ticked channels, the plan's rows, one
// transaction of updates and the channel objects. Baseline in the same run: one prepared UPDATE
// of the same 16,000 rows in one transaction, straight through SQLite.
//   VANTREL_BENCH_ROUNDS (5): repetitions of four iterations each.
#include "bench_installation.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "devices/TDeviceCache.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <utility>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;

void BM_PlanDialogOk(benchmark::State& state) {
    int plan = 1;
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();  // building the tree is the dialog's opening, not its OK
        plan = plan == 1 ? 2 : 1;
        auto dialog = std::make_unique<TRecPlanCfgDlg>();
        dialog->SetScheduleID(plan);
        dialog->show();
        TCheckBoxTree* tree = dialog->Tree();
        tree->OnStateIconClick(tree->topLevelItem(0));  // the site: every channel ticked
        state.ResumeTiming();
        if (!dialog->OnOK()) {
            state.SkipWithError("the dialog's OK failed");
            break;  // the library refuses a pause after an error
        }
        state.PauseTiming();
        moved = GetRecordCount(QStringLiteral("select * from ChannelMng where RecScheduleID = ?"), {plan});
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["channels"] = moved;
}

void BM_PreparedUpdate(benchmark::State& state) {
    std::vector<int> ids;
    for (Recordset r = OpenRecordset(QStringLiteral("select ChannelID from [ChannelMng] order by ChannelID")); !r.IsEOF();
         r.MoveNext())
        ids.push_back(VariantToInt(r.Field(QStringLiteral("ChannelID"))));
    Database& db = Database::Shared();
    int plan = 1;
    for (auto _ : state) {
        plan = plan == 1 ? 2 : 1;
        std::lock_guard lock(db.Mutex());
        sqlite3_exec(db.Handle(), "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db.Handle(), "update ChannelMng set RecScheduleID = ? where ChannelID = ?", -1, &update, nullptr);
        for (int id : ids) {
            sqlite3_bind_int(update, 1, plan);
            sqlite3_bind_int(update, 2, id);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        if (sqlite3_exec(db.Handle(), "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("the commit failed");
    }
    state.counters["channels"] = int(ids.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Paired: ours and the baseline, several repetitions each.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VANTREL_BENCH_ROUNDS"));
    const int repetitions = qEnvironmentVariableIsSet("VANTREL_BENCH_ROUNDS") ? rounds : 5;
    for (auto [name, function] : {std::pair{"BM_PlanDialogOk", &BM_PlanDialogOk}, {"BM_PreparedUpdate", &BM_PreparedUpdate}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(repetitions);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !BuildBenchInstallation(dir, kDevices, kChannelsPerDevice) ||
        !ExecuteSQL(QStringLiteral("update ChannelMng set RecScheduleID = 1"))) {
        std::fprintf(stderr, "could not build the installation database\n");
        return 1;
    }
    auto cache = std::make_unique<TDeviceCache>();
    SetGlobalDeviceCache(cache.get());
    GetTreeHooks().loggedInUser = [] { return TreeUser{1, 1, 0x7FFF}; };
    GetTreeHooks().toggleChannelRecord = [](CIDevice*) {};  // no recording starts in a benchmark
    TVelTree tree;
    tree.resize(260, 600);
    tree.InitTree();
    SetGlobalDeviceTree(&tree);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetGlobalDeviceTree(nullptr);
    tree.Clear();
    SetGlobalDeviceCache(nullptr);
    Database::Shared().Close();
    return 0;
}
