// Showing an e-map with 1,000 pins: ShowMap (picture, rows, pin windows bound to their
// channels) plus one zoom step. Baseline in the same run: the plain query of the same 1,000
// rows, walked field by field.
// The panel's map tree of 500 maps (50 top-level maps of nine sub-maps each, plus the site):
// ReloadMapTree against the plain query of the same MapMng rows.
#include "bench_registry.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapView.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

namespace {

constexpr int kPins = 1000;
constexpr int kMaps = 500;
constexpr int kTopLevelMaps = 50;

bool BuildMap(const QString& root) {
    // 63 recorders of 16 channels: one pin on each of the first 1,000 channels.
    if (!ExecuteSQL(QStringLiteral("insert into MapMng (MapName, MapPath) values ('Site', 'plan.png')"))) return false;
    if (!ExecuteSQL(QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex, TextRgb) "
                                   "select 1, (ChannelID * 37) % 1900, (ChannelID * 53) % 1400, ChannelID, DevID, "
                                   "ChName, ChannelID % 3, '#ff0000' from ChannelMng order by ChannelID limit ?"),
                    {kPins}))
        return false;
    // Maps 2..51 at the top, 52..500 below them in turn; none is the default, so the tree's
    // build is timed without a picture load.
    if (!ExecuteSQL(QStringLiteral("update MapMng set ParentMapID = -1")) ||
        !ExecuteSQL(QStringLiteral("with recursive n(i) as (select 2 union all select i + 1 from n where i < ?) "
                                   "insert into MapMng (MapID, MapName, ParentMapID, MapPath) "
                                   "select i, 'Map ' || i, case when i <= ? + 1 then -1 else 2 + (i - ? - 2) % ? end, "
                                   "'plan.png' from n"),
                    {kMaps, kTopLevelMaps, kTopLevelMaps, kTopLevelMaps}))
        return false;
    QImage plan(2000, 1500, QImage::Format_RGB32);
    plan.fill(Qt::lightGray);
    QImage strip(96, 32, QImage::Format_ARGB32);
    strip.fill(Qt::blue);
    QDir().mkpath(root + "Skin/MapPin");
    QFile xml(root + "Skin/MapPin/MapPinCfg.xml");
    if (!xml.open(QIODevice::WriteOnly)) return false;
    xml.write("<MapPin count=\"3\" defaultSel=\"1\" defaultColor=\"#ff0000\">"
              "<Pin name=\"a.png\"/><Pin name=\"b.png\"/><Pin name=\"c.png\"/></MapPin>");
    return plan.save(root + "plan.png") && strip.save(root + "Skin/MapPin/a.png") &&
           strip.save(root + "Skin/MapPin/b.png") && strip.save(root + "Skin/MapPin/c.png");
}

void BM_LoadMapAndZoom(benchmark::State& state) {
    BenchLiveTree live;
    live.Load();
    CMapView view;
    view.resize(1024, 700);
    view.show();
    view.LoadPinIconSet();
    view.OnInitialUpdate();
    view.m_strMapID = QStringLiteral("1");
    for (auto _ : state) {
        view.ShowMap(view.m_strMapID, GetProgramDir() + "plan.png");
        view.SetZoom(6);
    }
    state.counters["pins"] = view.Pins().size();
    view.m_strMapID.clear();  // no default map written by the benchmark
}

void BM_QueryPinRows(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        Recordset r = OpenRecordset(QStringLiteral("SELECT * FROM [MapPinMng] order by PinID asc"));
        for (; !r.IsEOF(); r.MoveNext()) {
            benchmark::DoNotOptimize(VariantToInt(r.Field("PinX")) + VariantToInt(r.Field("PinY")) +
                                     VariantToString(r.Field("PinName")).size());
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

void BM_ReloadMapTree(benchmark::State& state) {
    BenchLiveTree live;
    live.Load();
    CDlgMapMng panel;
    panel.resize(1000, 700);
    for (auto _ : state) panel.ReloadMapTree();
    // The root item is the map tree's own; the rest are the maps.
    state.counters["maps"] = CountTreeItems(panel.MapTree()->topLevelItem(0)) - 1;
}

void BM_QueryMapRows(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        Recordset r = OpenRecordset(QStringLiteral("SELECT * FROM [MapMng] order by MapID asc"));
        for (; !r.IsEOF(); r.MoveNext()) {
            benchmark::DoNotOptimize(VariantToInt(r.Field("MapID")) + VariantToInt(r.Field("ParentMapID")) +
                                     VariantToString(r.Field("MapName")).size() +
                                     VariantToString(r.Field("MapPath")).size() +
                                     VariantToString(r.Field("DefaultMap")).size());
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(BM_ReloadMapTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryMapRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapAndZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryPinRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv, 63, 16, BuildMap); }
