// Loading the tour groups of one of 20 users: 10 groups of 64 channels each per user, in an
// installation of 40 recorders with 16 channels. Baseline: one joined SELECT of the same rows
// (group, channel, channel name, device name), in the same run.
#include "bench_installation.h"
#include "trees/GroupStore.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kUsers = 20;
constexpr int kGroups = 10;
constexpr int kChannelsPerGroup = 64;
constexpr int kUser = 7;

bool FillGroups() {
    if (!ExecuteSQL(QStringLiteral("delete from GroupInfo"))) return false;
    if (!ExecuteSQL(QStringLiteral("with recursive g(i) as (select 1 union all select i + 1 from g where i < ?) "
                                   "insert into GroupInfo (ID, GroupName, Layout, Circle, Delay) "
                                   "select i, 'Group ' || i, 16, 1, 10 from g"),
                    {kGroups}))
        return false;
    // Every user gets every group filled with 64 channels, each group its own slice.
    return ExecuteSQL(QStringLiteral(
        "with recursive u(id) as (select 1 union all select id + 1 from u where id < ?), "
        "s(n) as (select 0 union all select n + 1 from s where n < ? - 1) "
        "insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) "
        "select g.ID, c.ChannelID, c.DevID, s.n, u.id from u, GroupInfo g, s "
        "join ChannelMng c on c.ChannelID = (g.ID - 1) * ? + s.n + 1"),
                      {kUsers, kChannelsPerGroup, kChannelsPerGroup});
}

void BM_OneJoinedSelect(benchmark::State& state) {
    for (auto _ : state) {
        Recordset rows = OpenRecordset(QStringLiteral(
            "select g.ID, g.GroupName, g.Layout, g.Circle, g.Delay, m.ChannelID, m.DevID, m.GroupSeq, c.ChName, "
            "d.ServerName from GroupInfo g left join GroupCHMng m on m.GroupID = g.ID and m.UserID = ? "
            "left join ChannelMng c on c.ChannelID = m.ChannelID left join DevMng d on d.DevID = m.DevID "
            "order by g.ID, m.GroupSeq"),
                                       {kUser});
        benchmark::DoNotOptimize(rows.RowCount());
    }
}

void BM_LoadGroups(benchmark::State& state) {
    size_t channels = 0;
    for (auto _ : state) {
        const auto groups = GroupStore::LoadGroups(kUser);
        channels = 0;
        for (const auto& [id, group] : groups) channels += group.ChannelList.size();
        benchmark::DoNotOptimize(channels);
    }
    state.counters["channels"] = double(channels);
}

}  // namespace

BENCHMARK(BM_OneJoinedSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGroups)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunInstallationBenchmarks(argc, argv, 40, 16, [](const QString&) { return FillGroups(); });
}
