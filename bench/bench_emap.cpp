// Showing an e-map with 1,000 pins: LoadMap (picture, rows, pin windows bound to their
// channels) plus one zoom step. Baseline in the same run: the plain query of the same 1,000
// rows, walked field by field.
#include "bench_installation.h"
#include "devices/TDeviceCache.h"
#include "emap/CMapView.h"
#include "foundation/TGlobal.h"
#include "trees/TVelTree.h"
#include "trees/TreeHooks.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPins = 1000;

bool BuildMap(const QString& root) {
    // 63 recorders of 16 channels: one pin on each of the first 1,000 channels.
    if (!ExecuteSQL(QStringLiteral("insert into MapMng (MapName, MapPath) values ('Site', 'plan.png')"))) return false;
    if (!ExecuteSQL(QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex, TextRgb) "
                                   "select 1, (ChannelID * 37) % 1900, (ChannelID * 53) % 1400, ChannelID, DevID, "
                                   "ChName, ChannelID % 3, '#ff0000' from ChannelMng order by ChannelID limit ?"),
                    {kPins}))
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
    auto cache = std::make_unique<TDeviceCache>();
    SetGlobalDeviceCache(cache.get());
    GetTreeHooks().loggedInUser = [] { return TreeUser{1, 1, 0x7FFF}; };
    TVelTree tree;
    tree.InitTree();
    CMapView view;
    view.resize(1024, 700);
    view.show();
    view.LoadPinIconSet();
    view.OnInitialUpdate();
    view.m_strMapID = QStringLiteral("1");
    for (auto _ : state) {
        view.LoadMap(GetProgramDir() + "plan.png");
        view.SetZoom(6);
    }
    state.counters["pins"] = view.Pins().size();
    view.m_strMapID.clear();  // no default map written by the benchmark
    SetGlobalDeviceCache(nullptr);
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

}  // namespace

BENCHMARK(BM_LoadMapAndZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryPinRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !BuildBenchInstallation(dir, 63, 16) || !BuildMap(dir.path() + "/")) {
        std::fprintf(stderr, "could not build the installation database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::Shared().Close();
    return 0;
}
