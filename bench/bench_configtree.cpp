// The device-management trees over 1,000 devices with 16 channels each: the configuration tree
// and the check-box tree copy the live tree (same objects, own items), against the live tree's
// own build in the same run. Then an area of 100 devices and 1,600 channels is deleted from the
// configuration tree (rows in one transaction, objects out of the registry and both trees, log
// entries), against the same DELETE statements run as one plain SQLite script.
#include "bench_registry.h"
#include "devices/CIDevice.h"
#include "foundation/MyMessageBox.h"
#include "trees/TCheckBoxTree.h"
#include "trees/TConfigTree.h"

#include <sqlite3.h>

namespace {

constexpr int kDevices = 1000;
constexpr int kChannelsPerDevice = 16;
constexpr int kAreaDevices = 100;

void BM_LiveTreeBuild(benchmark::State& state) {
    BenchLiveTree live;
    int items = 0;
    for (auto _ : state) {
        live.Load();
        state.PauseTiming();  // handing the objects back is not part of the build
        items = CountTreeItems(live.Tree().topLevelItem(0));
        live.Tree().Clear();
        state.ResumeTiming();
    }
    state.counters["items"] = items;
}

template <typename Tree>
void CopyLiveTree(benchmark::State& state) {
    BenchLiveTree live;
    live.Load();
    Tree tree;
    for (auto _ : state) tree.InitTree();
    state.counters["items"] = CountTreeItems(tree.topLevelItem(0));
}
void BM_ConfigTreeInit(benchmark::State& state) { CopyLiveTree<TConfigTree>(state); }
void BM_CheckBoxTreeInit(benchmark::State& state) { CopyLiveTree<TCheckBoxTree>(state); }

// An area "Wing" below the site with 100 devices of 16 channels; its AreaID.
int AddWing() {
    const qint64 area = ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Wing', 1)"));
    ExecuteSQL(QStringLiteral(
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                   "insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort, LoginName, LoginPsw, ChannelNum) "
                   "select ?, 1, 'Wing DVR ' || i, '127.1.0.' || i, 8000, 'admin', 'pw', ? from n"),
               {kAreaDevices, area, kChannelsPerDevice});
    ExecuteSQL(QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c where n < ?) "
                              "insert into ChannelMng (DevID, ChNo, ChName) select d.DevID, c.n, 'ch' || c.n "
                              "from DevMng d, c where d.AreaID = ?"),
               {kChannelsPerDevice, area});
    return int(area);
}

CIDevice* WingOf(TConfigTree& tree) {
    QTreeWidgetItem* site = tree.topLevelItem(0);
    for (int i = 0; site && i < site->childCount(); ++i)
        if (site->child(i)->text(0) == QLatin1String("Wing")) return TBaseTree::ItemObject(site->child(i));
    return nullptr;
}

void BM_DeleteAreaOf100Devices(benchmark::State& state) {
    MyMessageBox::SetAnswerFunction([](const QString&, const QString&, unsigned) { return IDOK; });
    BenchLiveTree live;
    TConfigTree tree;
    bool gone = true;
    for (auto _ : state) {
        state.PauseTiming();
        const int area = AddWing();
        live.Load();
        tree.InitTree();
        CIDevice* wing = WingOf(tree);
        state.ResumeTiming();
        tree.DeleteArea(wing);
        state.PauseTiming();
        gone = gone && GetQueryRowCount(QStringLiteral("select * from DevMng where AreaID = ?"), {area}) == 0 &&
               !WingOf(tree);
        state.ResumeTiming();
    }
    state.counters["deleted"] = gone ? 1 : 0;
    MyMessageBox::SetAnswerFunction({});
}

// The statements DeleteArea runs for the area and each of its devices, values written in.
QByteArray DeleteScript(int area) {
    QByteArray script = "BEGIN;";
    script += QStringLiteral("DELETE FROM AreaMng where AreaID = %1;DELETE FROM DeviceAssignInfo where DevID = %1 and "
                             "DevType = 32;").arg(area).toUtf8();
    for (Recordset r = OpenRecordset(QStringLiteral("select DevID from DevMng where AreaID = ?"), {area}); !r.IsEOF();
         r.MoveNext()) {
        const int dev = VariantToInt(r.Field(QStringLiteral("DevID")));
        script += QStringLiteral(
                      "DELETE FROM [DevMng] where DevID = %1;DELETE FROM [ChannelMng] where DevID = %1;"
                      "DELETE FROM [MapPinMng] where DevID = %1;DELETE FROM [GroupCHMng] where DevID = %1 and UserID = 1;"
                      "DELETE FROM [DeviceAssignInfo] where DevID = %1 and DevType = 4;")
                      .arg(dev)
                      .toUtf8();
    }
    return script + "COMMIT;";
}

void BM_PlainDeleteScript(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray script = DeleteScript(AddWing());
        state.ResumeTiming();
        if (sqlite3_exec(Database::Shared().Handle(), script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("script refused");
    }
}

}  // namespace

BENCHMARK(BM_LiveTreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigTreeInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckBoxTreeInit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAreaOf100Devices)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainDeleteScript)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, kDevices, kChannelsPerDevice); }
